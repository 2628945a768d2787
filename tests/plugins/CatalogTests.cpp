// The plugin catalog: reading its document, the verdicts it gives, the URLs it fetches, and its answers from a server
// on 127.0.0.1 as the host takes them while it polls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostFixture.h"
#include "foundation/http/Fetcher.h"
#include "loopback/LoopbackHttpServer.h"
#include "plugins/extensions/ExtensionsState.h"
#include "plugins/extensions/PluginCatalog.h"
#include "support/HeldFetcher.h"

namespace plugins::testing {
namespace {

using extensions::CatalogEntry;
using extensions::CatalogMatch;
using extensions::PluginCatalog;
using testsupport::LoopbackHttpServer;

// Keeps what it is asked to fetch and never answers; the test hands the catalog its answers.
class RecordingFetcher final : public http::Fetcher {
 public:
  uint64_t Submit(http::FetchRequest request) override {
    // Ids are the running count of requests, so the first is 1 and the second 2. Tests that call
    // TakeResponse by hand rely on those numbers.
    requests.push_back(std::move(request));
    return requests.size();
  }
  void Cancel(uint64_t) override {}
  std::vector<http::CompletedFetch> TakeCompleted() override { return {}; }

  std::vector<http::FetchRequest> requests;
};

std::string Digest(char digit) {
  // 64 characters is the length of a SHA-256 digest in hexadecimal, so any digit from 0 to 9 or a
  // to f gives a well-formed one.
  return std::string(64, digit);
}

std::string Upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; });
  return text;
}

// A document listing one version of one plugin.
std::string ListingOf(std::string_view id, std::string_view version, std::string_view digest,
                      std::string_view status = "reviewed") {
  // The arguments go into the JSON unescaped, so they must hold no quotes or backslashes. The
  // status is set on the plugin, and the version inherits it.
  return R"({"plugins": [{"id": ")" + std::string(id) + R"(", "status": ")" + std::string(status) +
         R"(", "versions": [{"version": ")" + std::string(version) + R"(", "sha256": ")" + std::string(digest) +
         R"("}]}]})";
}

http::FetchResult Answer(int32_t status, std::string_view body) {
  return http::FetchResponse{.status = status, .headers = {}, .body = {body.begin(), body.end()}};
}

TEST(CatalogDocument, ReadsEveryRuleAndStopsAtTheFirstFault) {
  const std::string a = Digest('a');
  const std::string b = Digest('b');
  // The opening of a valid plugin, left unfinished so that a case can supply its own "versions"
  // value.
  const std::string plugin_a = R"({"id": "a", "status": "reviewed", "versions": )";
  struct Case {
    std::string what;
    std::string text;
    std::vector<CatalogEntry> entries;  // when `error` is empty
    std::string error;
  };
  const std::string no_list = "The catalog has no \"plugins\" list";
  const std::string no_id = "A catalog plugin has no \"id\"";
  const std::string bad_status = "a: \"status\" must be \"reviewed\" or \"community\"";
  const std::string no_versions = "a: \"versions\" must be a list";
  const std::string bad_version = "a: each version needs a \"version\" and a \"sha256\"";
  const std::string bad_digest = "a: \"sha256\" must be 64 hexadecimal digits";
  // Wraps a "versions" value in an otherwise valid document: one("[]") is a reviewed plugin "a"
  // without versions. Any fault then lies in the versions themselves.
  const auto one = [&](std::string versions) { return R"({"plugins": [)" + plugin_a + versions + "}]}"; };
  // Expected entries hold the id, version, digest and whether the version is reviewed. The wrong
  // digests each break one rule: 63 and 65 digits are wrong only in length, while the one ending
  // in "g" has the right length and one bad character. The 100'000 brackets must come back as an
  // ordinary error and not exhaust the stack.
  const std::vector<Case> cases = {
      {"text that is not JSON", R"({"plugins": [)", {}, no_list},
      {"a comment", "// listed\n{\"plugins\": []}", {}, no_list},
      {"a root that is a list", "[]", {}, no_list},
      {"no plugins", "{}", {}, no_list},
      {"plugins as an object", R"({"plugins": {}})", {}, no_list},
      {"nesting far deeper than any catalog", std::string(100'000, '['), {}, no_list},
      {"an empty list", R"({"plugins": []})", {}, ""},
      {"a plugin that is not an object", R"({"plugins": [1]})", {}, no_id},
      {"an empty id", R"({"plugins": [{"id": "", "status": "reviewed", "versions": []}]})", {}, no_id},
      {"an id that is a number", R"({"plugins": [{"id": 7, "status": "reviewed", "versions": []}]})", {}, no_id},
      {"no status", R"({"plugins": [{"id": "a", "versions": []}]})", {}, bad_status},
      {"a status in capitals", R"({"plugins": [{"id": "a", "status": "Reviewed", "versions": []}]})", {}, bad_status},
      {"no versions", R"({"plugins": [{"id": "a", "status": "community"}]})", {}, no_versions},
      {"versions as an object", one("{}"), {}, no_versions},
      {"no versions listed", one("[]"), {}, ""},
      {"a version that is not an object", one("[1]"), {}, bad_version},
      {"a version without a digest", one(R"([{"version": "1"}])"), {}, bad_version},
      {"a version that is a number", one(R"([{"version": 1, "sha256": ")" + a + R"("}])"), {}, bad_version},
      {"63 digits", one(R"([{"version": "1", "sha256": ")" + a.substr(1) + R"("}])"), {}, bad_digest},
      {"65 digits", one(R"([{"version": "1", "sha256": ")" + a + R"(a"}])"), {}, bad_digest},
      {"a letter past f", one(R"([{"version": "1", "sha256": ")" + a.substr(1) + R"(g"}])"), {}, bad_digest},
      {"a version status that is neither",
       one(R"([{"version": "1", "sha256": ")" + a + R"(", "status": "new"}])"),
       {},
       bad_status},
      {"a digest in capitals is kept in lower case",
       one(R"([{"version": "1", "sha256": ")" + Upper(a) + R"("}])"),
       {{"a", "1", a, true}},
       ""},
      {"a version's own status overrides the plugin's",
       one(R"([{"version": "1", "sha256": ")" + a + R"(", "status": "community"}, {"version": "2", "sha256": ")" + b +
           R"("}])"),
       {{"a", "1", a, false}, {"a", "2", b, true}},
       ""},
      {"repeated ids in document order, other keys ignored",
       R"({"mirror": 1, "plugins": [{"id": "a", "status": "community", "home": "x", "versions": [{"version": "1",
           "sha256": ")" +
           a + R"(", "size": 3}]}, {"id": "a", "status": "reviewed", "versions": [{"version": "1",
           "sha256": ")" +
           b + R"("}]}]})",
       {{"a", "1", a, false}, {"a", "1", b, true}},
       ""},
      {"a good plugin before a bad one gives nothing but the fault",
       R"({"plugins": [{"id": "z", "status": "reviewed", "versions": []}, {"id": "a", "status": "reviewed"}]})",
       {},
       no_versions},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const auto read = extensions::ParseCatalog(each.text);
    // An empty error marks a document that must be read. An empty list of entries can't serve as
    // that mark, since a valid catalog may list nothing.
    if (each.error.empty()) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, each.entries);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error(), each.error);
    }
  }
}

TEST(CatalogVerdicts, TheFirstFullMatchDecidesElseAListedVersionDiffers) {
  const std::string a = Digest('a');
  const std::string c = Digest('c');
  const std::string d = Digest('d');
  // "tidy" appears twice, and its version 2.0.0 is listed twice with different digests, so the
  // order of the listings and the digest both matter to the verdicts below.
  const std::string document = R"({"plugins": [
    {"id": "tidy", "status": "reviewed", "versions": [
      {"version": "1.0.0", "sha256": ")" +
                               a + R"("},
      {"version": "1.1.0", "sha256": ")" +
                               a + R"(", "status": "community"},
      {"version": "2.0.0", "sha256": ")" +
                               c + R"("},
      {"version": "2.0.0", "sha256": ")" +
                               d + R"(", "status": "community"}]},
    {"id": "tidy", "status": "community", "versions": [{"version": "1.0.0", "sha256": ")" +
                               a + R"("}]},
    {"id": "paint", "status": "community", "versions": [{"version": "0.1", "sha256": ")" +
                               a + R"("}]}]})";
  RecordingFetcher fetcher;
  PluginCatalog catalog;
  // The fetch has to come first: a catalog takes an answer only under the id of the request it is
  // waiting for, here 1.
  catalog.Fetch("https://catalog.example.test/plugins.json", &fetcher);
  ASSERT_TRUE(catalog.TakeResponse(1, Answer(200, document)));
  ASSERT_EQ(catalog.Error(), std::nullopt);

  struct Case {
    std::string id;
    std::string version;
    std::string digest;
    CatalogMatch verdict;
  };
  // A listing whose id, version and digest all match decides. If only the id and version match,
  // the digest differs; otherwise the plugin is not listed. For 2.0.0, digest d passes over the
  // listing with c and takes the next one, while e fits neither and gives kDigestDiffers. Parsing
  // lowers the digits of a listed digest but Verdict does not lower its argument, so callers must
  // pass lower case.
  const std::vector<Case> cases = {
      {"tidy", "1.0.0", a, CatalogMatch::kReviewed},  // a later community listing changes nothing
      {"tidy", "1.1.0", a, CatalogMatch::kCommunity},
      {"tidy", "2.0.0", c, CatalogMatch::kReviewed},
      {"tidy", "2.0.0", d, CatalogMatch::kCommunity},  // the second listing of the version matches
      {"tidy", "2.0.0", Digest('e'), CatalogMatch::kDigestDiffers},
      {"tidy", "1.0.0", Upper(a), CatalogMatch::kDigestDiffers},  // digests compare exactly
      {"tidy", "1.0", a, CatalogMatch::kNotListed},               // versions compare as text
      {"Tidy", "1.0.0", a, CatalogMatch::kNotListed},
      {"paint", "0.1", a, CatalogMatch::kCommunity},
      {"brush", "1.0.0", a, CatalogMatch::kNotListed},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(catalog.Verdict(each.id, each.version, each.digest), each.verdict)
        << each.id << " " << each.version << " " << each.digest;
  }
}

TEST(CatalogFetch, FetchesOnlyHttpsOrThisComputerAtTheNormalisedUrl) {
  struct Case {
    std::string url;
    std::string fetched;  // "" when refused
    std::string error;
  };
  const std::string invalid = "The catalog URL is invalid: ";
  const std::string https = "The catalog URL must use https";
  const std::vector<Case> cases = {
      {"http://127.0.0.1/catalog.json", "http://127.0.0.1/catalog.json", ""},
      {"http://localhost:8080/catalog.json", "http://localhost:8080/catalog.json", ""},
      {"HTTP://LocalHost:80/c", "http://localhost/c", ""},
      {"HTTPS://Catalog.Example.Test:443?all=1#top", "https://catalog.example.test/?all=1", ""},
      {"http://catalog.example.test/c", "", https},
      {"http://127.0.0.2/c", "", https},
      {"http://localhost.example.test/c", "", https},
      {"http://my-localhost:8080/c", "", https},
      {"ftp://catalog.example.test/c", "", invalid + "Plugins fetch only http:// and https:// URLs"},
      {"https://user@catalog.example.test/c", "",
       invalid + "URLs with user names, passwords or IP version 6 addresses can't be fetched"},
      {"http://[::1]/c", "", invalid + "URLs with user names, passwords or IP version 6 addresses can't be fetched"},
      {"https://catalog.example.test/a b", "",
       invalid + "URLs can't hold spaces, control characters or backslashes; encode them"},
      {"https://catalog.example.test:0/c", "", invalid + "'0' is not a port"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.url);
    RecordingFetcher fetcher;
    PluginCatalog catalog;
    catalog.Fetch(each.url, &fetcher);
    // Url gives back the text as it was set, even when it is refused; the normalised form goes
    // only into the request.
    EXPECT_EQ(catalog.Url(), each.url);
    // A refusal happens before anything is submitted, so there is no request to wait for and the
    // error is there at once.
    if (each.fetched.empty()) {
      EXPECT_EQ(catalog.Error(), each.error);
      EXPECT_TRUE(fetcher.requests.empty());
      EXPECT_FALSE(catalog.Pending());
      continue;
    }
    EXPECT_EQ(catalog.Error(), std::nullopt);
    ASSERT_EQ(fetcher.requests.size(), 1u);
    const http::FetchRequest& request = fetcher.requests.front();
    EXPECT_EQ(request.url, each.fetched);
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(request.body.empty());
    EXPECT_EQ(request.timeout, std::chrono::milliseconds(30'000));
    // This is 16 * 1024 * 1024, the 16 MiB limit that the server test below meets from both sides.
    EXPECT_EQ(request.maxResponseBytes, 16'777'216u);
    EXPECT_TRUE(catalog.Pending());
  }

  PluginCatalog without_fetcher;
  // A null fetcher is allowed and ends in an error, even though the URL itself is acceptable.
  without_fetcher.Fetch("https://catalog.example.test/c", nullptr);
  EXPECT_EQ(without_fetcher.Error(), "This build of Quarvel can't fetch the plugin catalog");
}

TEST(CatalogFetch, AnEmptyUrlEmptiesTheEntriesWithoutAnErrorAndForgetsTheRequest) {
  RecordingFetcher fetcher;
  PluginCatalog catalog;
  catalog.Fetch("http://127.0.0.1/c", &fetcher);
  ASSERT_TRUE(catalog.TakeResponse(1, Answer(200, ListingOf("tidy", "1", Digest('a')))));
  // This second request stays unanswered, so it is still under way when the URL is emptied.
  catalog.Fetch("http://127.0.0.1/c", &fetcher);
  catalog.Fetch("", &fetcher);
  // Emptying the URL submits nothing, so the count stays at the two earlier fetches.
  EXPECT_EQ(fetcher.requests.size(), 2u);
  EXPECT_EQ(catalog.Error(), std::nullopt);
  EXPECT_TRUE(catalog.Entries().empty());
  // The late answer to request 2 is valid and would list "tidy" again. It is turned down because
  // the empty URL made the catalog forget that request.
  EXPECT_FALSE(catalog.TakeResponse(2, Answer(200, ListingOf("tidy", "1", Digest('a')))));
  EXPECT_TRUE(catalog.Entries().empty());
}

// A host with plugin "tidy" loaded from its folder and a fetcher whose results the test waits for, beside a
// catalog server on 127.0.0.1.
class CatalogServerTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The plugin must be on disk before StartHost, which loads the folder and reads the package
    // digest.
    WritePlugin("tidy", "export function activate() {}");
    StartHost();
  }
  void TearDown() override {
    // The fetcher's workers end before the servers that answer them.
    host_.reset();
    HostFixture::TearDown();
  }

  // Also called in the middle of a test to stand for a restart: a new host gets its own fetcher
  // and loads the same folder again.
  void StartHost() {
    MakeHost();
    auto fetcher = std::make_unique<HeldFetcher>();
    // The host owns the fetcher. fetcher_ only points into it, so it must be taken before the move
    // and is valid no longer than that host.
    fetcher_ = fetcher.get();
    host_->SetFetcher(std::move(fetcher));
    LoadFolder();
    // Listings are built from the digest the host itself computed, so they match the package
    // whatever its exact bytes are.
    digest_ = StatusOf("tidy").package_digest;
    ASSERT_EQ(digest_.size(), 64u);
  }

  // Polls until the catalog or a plugin took something; false when nothing came within the limit.
  bool Answered() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!host_->PollRequests(document_, Options())) {
      // The deadline is checked only after a poll that took nothing, so an answer that is already
      // in is never missed.
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::yield();
    }
    return true;
  }
  // The verdict as a number: 0 is not listed, 1 reviewed and 2 community.
  int32_t TidyVerdict() const { return StatusOf("tidy").catalog_verdict; }
  // The host and port without scheme or path, the form in which CatalogHost names the source of
  // the entries.
  std::string Here() const { return "127.0.0.1:" + std::to_string(server_.Port()); }

  LoopbackHttpServer server_;
  LoopbackHttpServer elsewhere_;
  HeldFetcher* fetcher_ = nullptr;
  std::string digest_;
};

TEST_F(CatalogServerTest, ALoopbackCatalogLabelsPluginsAndAFailedRefreshKeepsWhatItListed) {
  // The digest in capitals still matches the package's.
  server_.Serve("/catalog.json", LoopbackHttpServer::Answer(200, ListingOf("tidy", "1.0.0", Upper(digest_))));
  // Setting the URL starts the fetch, but its answer is taken only inside PollRequests. The
  // verdict therefore stays 0 until Answered has polled.
  host_->SetCatalogUrl(server_.Url("/catalog.json"));
  EXPECT_EQ(TidyVerdict(), 0) << "nothing listed before the answer";
  ASSERT_TRUE(Answered());
  EXPECT_EQ(host_->CatalogError(), std::nullopt);
  EXPECT_EQ(host_->CatalogHost(), Here());
  EXPECT_EQ(TidyVerdict(), 1);
  EXPECT_EQ(host_->CatalogVerdict("tidy", "1.0.0", digest_), 1);

  // This server calls the plugin community, so following the redirect to it would turn the verdict
  // from 1 into 2.
  elsewhere_.Serve("/catalog.json", LoopbackHttpServer::Answer(200, ListingOf("tidy", "1.0.0", digest_, "community")));
  std::string too_large = ListingOf("tidy", "1.0.0", digest_, "community");
  // Spaces after the document leave it valid JSON, so its size is the only reason to refuse it.
  too_large.resize(PluginCatalog::kMaxBytes + 1, ' ');
  struct Case {
    std::string what;
    LoopbackHttpServer::Script answer;
    std::string error;
  };
  // Anything but a 200 counts as a failure, even a 204, which is a success in HTTP terms but
  // brings no document.
  const std::vector<Case> cases = {
      {"not found", LoopbackHttpServer::Answer(404, "gone"),
       "Could not fetch the plugin catalog: the server answered 404"},
      {"no content", LoopbackHttpServer::Answer(204, ""),
       "Could not fetch the plugin catalog: the server answered 204"},
      {"a redirect, not followed",
       LoopbackHttpServer::Answer(301, "moved", {"Location: " + elsewhere_.Url("/catalog.json")}),
       "Could not fetch the plugin catalog: the server answered 301"},
      {"one byte over 16 MiB", LoopbackHttpServer::Answer(200, too_large),
       "Could not fetch the plugin catalog: the response is larger than 16777216 bytes"},
      {"a document with a short digest", LoopbackHttpServer::Answer(200, ListingOf("tidy", "1.0.0", "abc")),
       "The plugin catalog is invalid: tidy: \"sha256\" must be 64 hexadecimal digits"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    server_.Serve("/catalog.json", each.answer);
    // The same URL again fetches again, and keeps the entries meanwhile.
    host_->SetCatalogUrl(server_.Url("/catalog.json"));
    // Starting a new fetch clears the error left by the previous case.
    EXPECT_EQ(host_->CatalogError(), std::nullopt);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(host_->CatalogError(), each.error);
    // The verdict still comes from the first answer. The oversized document says community, so
    // taking it would show as 2.
    EXPECT_EQ(TidyVerdict(), 1);
    EXPECT_EQ(host_->CatalogHost(), Here());
  }
  EXPECT_TRUE(elsewhere_.Requests().empty());
  // One fetch for the first listing and one for each of the five cases make six.
  EXPECT_EQ(fetcher_->Submitted()->size(), cases.size() + 1);

  std::string at_the_cap = ListingOf("tidy", "1.0.0", digest_, "community");
  // A document of exactly kMaxBytes is still accepted. Its community status replaces the reviewed
  // one, and the verdict of 2 proves that the new entries were taken.
  at_the_cap.resize(PluginCatalog::kMaxBytes, ' ');
  server_.Serve("/catalog.json", LoopbackHttpServer::Answer(200, at_the_cap));
  host_->RefreshCatalog();
  ASSERT_TRUE(Answered());
  EXPECT_EQ(host_->CatalogError(), std::nullopt);
  EXPECT_EQ(TidyVerdict(), 2);
}

TEST_F(CatalogServerTest, OnlyTheAnswerToTheLatestRefreshIsTaken) {
  // The two answers differ in status so that the verdict tells them apart: 2 would mean the first
  // was taken, 1 means the second.
  server_.Serve("/first", LoopbackHttpServer::Answer(200, ListingOf("tidy", "1.0.0", digest_, "community")));
  server_.Serve("/second", LoopbackHttpServer::Answer(200, ListingOf("tidy", "1.0.0", digest_, "reviewed")));
  host_->SetCatalogUrl(server_.Url("/first"));
  host_->SetCatalogUrl(server_.Url("/second"));
  // Both answers are in before the host looks.
  ASSERT_TRUE(fetcher_->WaitForResults(2));
  // One poll goes through both results and reports true because the second was taken.
  EXPECT_TRUE(host_->PollRequests(document_, Options()));
  EXPECT_EQ(host_->CatalogError(), std::nullopt);
  EXPECT_EQ(TidyVerdict(), 1);
  EXPECT_FALSE(host_->PollRequests(document_, Options())) << "the first answer was dropped";
  EXPECT_EQ(TidyVerdict(), 1);
  // Both requests reached the server, so the first answer was dropped on arrival and not for want
  // of being sent.
  ASSERT_EQ(server_.Requests().size(), 2u);
}

TEST_F(CatalogServerTest, ANewUrlDropsTheOldEntriesAndIsFetchedAgainAtTheNextStart) {
  server_.Serve("/catalog.json", LoopbackHttpServer::Answer(200, ListingOf("tidy", "1.0.0", digest_)));
  host_->SetCatalogUrl(server_.Url("/catalog.json"));
  ASSERT_TRUE(Answered());
  ASSERT_EQ(TidyVerdict(), 1);

  struct Case {
    std::string url;
    std::optional<std::string> error;
  };
  // Neither URL can be fetched: one is refused with an error, and the empty one turns the catalog
  // off without one.
  const std::vector<Case> cases = {
      {"http://catalog.example.test/catalog.json", "The catalog URL must use https"},
      {"", std::nullopt},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.url);
    host_->SetCatalogUrl(each.url);
    EXPECT_EQ(host_->CatalogError(), each.error);
    EXPECT_EQ(host_->CatalogUrl(), each.url);
    // Unlike a failed refresh of the same URL, a changed URL drops the entries at once, and with
    // them the host they came from and the verdict.
    EXPECT_EQ(host_->CatalogHost(), "");
    EXPECT_EQ(TidyVerdict(), 0);
    std::vector<std::string> warnings;
    // The URL is written to the extensions file as soon as it is set, even when it is refused. The
    // next host reads it from there.
    EXPECT_EQ(extensions::ReadExtensionsFile(extensions_file(), warnings).catalog, each.url);
  }
  // Still only the opening fetch, as neither URL reached the fetcher.
  EXPECT_EQ(fetcher_->Submitted()->size(), 1u);

  host_->SetCatalogUrl(server_.Url("/catalog.json"));
  // The new host is given no URL here; the one it reports can only come from the file.
  StartHost();
  EXPECT_EQ(host_->CatalogUrl(), server_.Url("/catalog.json"));
  // This fetches the URL that was read back, so the verdict below comes from an answer to the new
  // host and not from entries kept by the old one.
  host_->RefreshCatalog();
  ASSERT_TRUE(Answered());
  EXPECT_EQ(TidyVerdict(), 1);
}

}  // namespace
}  // namespace plugins::testing
