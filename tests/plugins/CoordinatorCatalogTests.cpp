// The coordinator's catalog and reload steps: the catalog fetched after loading and at each catalog action, its
// fields and verdicts in the presentation, and the reload switch with the frame that reloads an edited plugin.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CoordinatorFixture.h"
#include "loopback/LoopbackHttpServer.h"
#include "plugins/extensions/ExtensionsState.h"
#include "plugins/host/PackageFiles.h"
#include "support/HeldFetcher.h"

namespace plugins::testing {
namespace {

using testsupport::LoopbackHttpServer;

// Builds a catalog with one entry, helper 1.0.0, marked reviewed. The digest is spliced between
// two raw string literals without escaping, so it must hold no quotes or backslashes or the JSON
// breaks.
std::string HelperListing(const std::string& digest) {
  return R"({"plugins": [{"id": "helper", "status": "reviewed", "versions": [{"version": "1.0.0", "sha256": ")" +
         digest + R"("}]}]})";
}

// The helper's verdict is followed through three states: 0 while the first fetch is pending, 1
// once a listing with a matching digest is taken in, and 0 again when the catalog URL is refused.
TEST_F(CoordinatorTest, TheCatalogIsFetchedAfterLoadingAndAtEveryCatalogAction) {
  LoopbackHttpServer server;
  const std::string url = server.Url("/catalog.json");
  server.Serve("/catalog.json",
               LoopbackHttpServer::Answer(
                   200, HelperListing(ComputePackageDigest(*ListPackageFiles(plugins_folder() / "helper")))));
  // The URL an earlier run kept.
  extensions::ExtensionsState kept;
  kept.catalog = url;
  ASSERT_TRUE(extensions::WriteExtensionsFile(extensions_file(), kept));
  // The coordinator refers to *host_, so it goes before MakeHost. The fetcher is set before Load
  // because Load submits the first fetch.
  coordinator_.reset();
  MakeHost();
  auto fetcher = std::make_unique<HeldFetcher>();
  // Ownership moves to the host on the next line. This plain pointer is good for as long as that
  // host lives, which is why the host is reset last.
  HeldFetcher* held = fetcher.get();
  host_->SetFetcher(std::move(fetcher));
  MakeCoordinator(plugins_folder());

  coordinator_->Load();
  ASSERT_EQ(held->Submitted()->size(), 1u);
  EXPECT_EQ(held->Submitted()->back().url, url);
  application::PresentationState state = Presentation();
  EXPECT_EQ(state.plugin_catalog, (extensions::PluginCatalogPresentation{.url = url, .error = "", .host = ""}));
  EXPECT_EQ(Find(state, "helper")->catalog_verdict, 0);

  // A finished fetch changes nothing by itself: the next Frame takes the result in, and then the
  // host and verdict appear.
  ASSERT_TRUE(held->WaitForResults(1));
  Frame();
  state = Presentation();
  const std::string here = "127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(state.plugin_catalog, (extensions::PluginCatalogPresentation{.url = url, .error = "", .host = here}));
  EXPECT_EQ(Find(state, "helper")->catalog_verdict, 1);

  // The same URL again fetches again.
  coordinator_->Apply(application::SetPluginCatalogAction{url});
  // Apply submits the fetch directly, so the count is already 2 before a frame runs.
  EXPECT_EQ(held->Submitted()->size(), 2u);
  ASSERT_TRUE(held->WaitForResults(1));
  Frame();

  const uint64_t errors = session_.GetErrorCount();
  coordinator_->Apply(application::SetPluginCatalogAction{"http://catalog.example.test/"});
  state = Presentation();
  EXPECT_EQ(state.plugin_catalog,
            (extensions::PluginCatalogPresentation{
                .url = "http://catalog.example.test/", .error = "The catalog URL must use https", .host = ""}));
  EXPECT_EQ(Find(state, "helper")->catalog_verdict, 0);
  EXPECT_EQ(held->Submitted()->size(), 2u);
  EXPECT_EQ(session_.GetErrorCount(), errors) << "catalog failures stay out of the status line";

  // The fetcher's workers end before the server that answers them.
  coordinator_.reset();
  // The server is a local that ends with the test body, before TearDown runs, so leaving this to
  // TearDown would be too late.
  host_.reset();
}

TEST_F(CoordinatorTest, TheReloadSwitchIsKeptAndAnEditedPluginReloadsInTheFrameASecondLater) {
  coordinator_->Load();
  Frame();
  // Reads the file anew on each call, so the checks see what was saved and not what the
  // coordinator holds in memory.
  const auto saved_switch = [&] {
    std::vector<std::string> warnings;
    return extensions::ReadExtensionsFile(extensions_file(), warnings).reload_on_change;
  };
  coordinator_->Apply(application::SetPluginReloadAction{true});
  EXPECT_TRUE(Presentation().plugin_reload_on_change);
  EXPECT_TRUE(saved_switch());
  Frame();

  Put(plugins_folder() / "helper" / "index.js", std::string(kHelper) + "\n// edited\n");
  const uint64_t serial = Presentation().notification_serial;
  Frame();
  EXPECT_EQ(Presentation().notification_serial, serial) << "within a second of the last look";
  // Forgets the limits recorded so far, so the 60'000 found below must come from the frame that
  // reloads.
  limits_.clear();
  now_ns_ += 1'000'000'000;
  Frame();
  const application::PresentationState state = Presentation();
  EXPECT_EQ(state.notification_text, "Reloaded Plugin helper");
  EXPECT_EQ(state.notification_serial, serial + 1);
  EXPECT_NE(std::ranges::find(limits_, 60'000), limits_.end());

  coordinator_->Apply(application::SetPluginReloadAction{false});
  EXPECT_FALSE(Presentation().plugin_reload_on_change);
  EXPECT_FALSE(saved_switch());
}

}  // namespace
}  // namespace plugins::testing
