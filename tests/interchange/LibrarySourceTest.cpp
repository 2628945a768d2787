// The two library sources: files of a folder read on request, and items fetched below a base URL.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <system_error>
#include <thread>

#include "ArchiveBuilder.h"
#include "TemporaryFolder.h"
#include "foundation/http/Fetcher.h"
#include "interchange/materiallibrary/LibrarySource.h"
#include "loopback/LoopbackHttpServer.h"

namespace materiallibrary {
namespace {

namespace fs = std::filesystem;
using materialfile::test::Bytes;
using materialfile::test::TemporaryFolder;
using namespace std::chrono_literals;

using Outcome = std::expected<std::vector<uint8_t>, std::string>;

// The message names the item exactly as it was requested, so comparing outcomes also checks that
// the right item is reported.
Outcome Missing(const std::string& item) {
  return std::unexpected("The library has no " + item);
}

// One request answered at once, as a folder source does.
Outcome RequestNow(LibrarySource& source, const std::string& item) {
  // Works only with a source whose answer is ready at the first TakeCompleted; one that fetches in
  // the background would give no result yet.
  const uint64_t id = source.Request(item);
  std::vector<LibraryResult> results = source.TakeCompleted();
  EXPECT_EQ(results.size(), 1u);
  // An EXPECT doesn't leave the function, so both this line and the return have to cope with an
  // empty batch. Here 0 stands in for the absent id and fails the comparison, as no request is
  // given id 0.
  EXPECT_EQ(results.empty() ? 0 : results.front().id, id);
  return results.empty() ? Outcome(std::unexpected("no result")) : results.front().outcome;
}

// Polls until `count` results arrived or ten seconds passed.
std::vector<LibraryResult> TakeAtLeast(LibrarySource& source, size_t count) {
  // Results may be spread over several batches, so they are gathered here. The caller must check
  // the size: it is below `count` after a timeout and can be above it when the last batch brings
  // more.
  std::vector<LibraryResult> results;
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       results.size() < count && std::chrono::steady_clock::now() < deadline;) {
    for (LibraryResult& result : source.TakeCompleted()) results.push_back(std::move(result));
    std::this_thread::sleep_for(5ms);
  }
  return results;
}

TEST(FolderLibrarySourceTest, AnswersEachRequestInOrderInTheNextBatch) {
  const TemporaryFolder folder;
  folder.Write("index.json", Bytes("{}"));
  folder.Write("oak/thumbnail.jpg", Bytes("jpeg"));
  const auto source = MakeFolderLibrarySource(folder.path());
  // Before any request there is nothing to take, and asking must not use up an id: the first
  // request below still gets 1.
  EXPECT_TRUE(source->TakeCompleted().empty());
  EXPECT_EQ(source->Request("index.json"), 1u);
  EXPECT_EQ(source->Request("oak/thumbnail.jpg"), 2u);
  EXPECT_EQ(source->Request("pine/thumbnail.jpg"), 3u);
  // One batch answers all three requests in the order they were made, and the missing file fails
  // alone without holding back the other two.
  const std::vector<LibraryResult> results = source->TakeCompleted();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].id, 1u);
  EXPECT_EQ(results[0].outcome, Outcome(Bytes("{}")));
  EXPECT_EQ(results[1].id, 2u);
  EXPECT_EQ(results[1].outcome, Outcome(Bytes("jpeg")));
  EXPECT_EQ(results[2].id, 3u);
  EXPECT_EQ(results[2].outcome, Missing("pine/thumbnail.jpg"));
  EXPECT_TRUE(source->TakeCompleted().empty());

  // A folder that doesn't exist is no error when the source is made; each request then answers
  // that its item is missing.
  const auto nowhere = MakeFolderLibrarySource(folder.path() / "nowhere");
  EXPECT_EQ(RequestNow(*nowhere, "index.json"), Missing("index.json"));
  EXPECT_EQ(RequestNow(*nowhere, "oak/material.qvmat"), Missing("oak/material.qvmat"));
}

// A file that changes between two requests is read again as it is now; anything but a whole regular file within the
// cap answers as missing, without blocking on a pipe or handing out part of a file.
TEST(FolderLibrarySourceTest, FilesChangedBetweenRequestsAnswerAsTheyAreNow) {
  const TemporaryFolder folder;
  const std::string item = "oak/material.qvmat";
  const fs::path path = folder.path() / item;
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a source
  // that simply opened the path would hang the test.
  const auto replace_with_fifo = [&] {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  };
  // The inner folder leaves a non-empty folder at the item's path, which is why the loop clears
  // the path with remove_all and not remove.
  const auto replace_with_folder = [&] {
    fs::remove(path);
    fs::create_directories(path / "inside");
  };
  // An outcome holding an empty vector is a marker for the file at the cap, whose content isn't
  // compared. It can't be confused with a real expectation, because the emptied file is expected
  // to answer as missing.
  const struct {
    const char* change;
    std::function<void()> apply;
    Outcome outcome;
  } cases[] = {
      {"removed", [&] { fs::remove(path); }, Missing(item)},
      {"truncated", [&] { fs::resize_file(path, 3); }, Outcome(Bytes("abc"))},
      {"emptied", [&] { fs::resize_file(path, 0); }, Missing(item)},
      {"made a pipe", replace_with_fifo, Missing(item)},
      {"made a folder", replace_with_folder, Missing(item)},
      {"grown to the cap", [&] { fs::resize_file(path, kMaxItemBytes); }, Outcome(std::vector<uint8_t>())},
      {"grown past the cap", [&] { fs::resize_file(path, kMaxItemBytes + 1); }, Missing(item)},
  };
  const auto source = MakeFolderLibrarySource(folder.path());
  for (const auto& [change, apply, outcome] : cases) {
    fs::remove_all(path);
    folder.Write(item, Bytes("abcdef"));
    // The same source reads the full file first in every case, so an answer remembered from this
    // request would show up as a wrong second one.
    EXPECT_EQ(RequestNow(*source, item), Outcome(Bytes("abcdef"))) << change;
    apply();
    const Outcome now = RequestNow(*source, item);
    if (outcome && outcome->empty()) {
      // Too large to compare: the whole sparse file is handed out.
      ASSERT_TRUE(now.has_value()) << change;
      EXPECT_EQ(now->size(), kMaxItemBytes) << change;
    } else {
      EXPECT_EQ(now, outcome) << change;
    }
  }
}

// Records what it is asked to fetch and answers as the test says; can refuse to start, as a fetcher does when no
// thread can be made.
class ScriptedFetcher final : public http::Fetcher {
 public:
  // A refusal throws before anything is recorded, so it leaves no request behind and uses up no
  // id. The accepted requests are numbered from 101 without a gap.
  uint64_t Submit(http::FetchRequest request) override {
    if (refuse) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    requests.push_back(std::move(request));
    return ++last_id;
  }
  void Cancel(uint64_t) override {}
  // Hands each completed fetch out once: the exchange leaves the list empty for the next call.
  std::vector<http::CompletedFetch> TakeCompleted() override { return std::exchange(completed, {}); }

  bool refuse = false;
  uint64_t last_id = 100;
  std::vector<http::FetchRequest> requests;
  std::vector<http::CompletedFetch> completed;
};

TEST(HttpLibrarySourceTest, FetchesItemsBelowTheBaseUrlAndOnlyStatus200GivesTheBody) {
  // Trailing slashes on the base make no difference: both forms must give the same URLs, with a
  // single slash before the item.
  for (const std::string base : {"https://library.test/api/materials", "https://library.test/api/materials///"}) {
    auto owned = std::make_unique<ScriptedFetcher>();
    // The test keeps a reference before giving the fetcher away, to script it and read its
    // requests while the source owns it.
    ScriptedFetcher& fetcher = *owned;
    const auto source = MakeHttpLibrarySource(std::move(owned), base);
    const uint64_t index = source->Request("index.json");
    const uint64_t thumbnail = source->Request("oak/thumbnail.jpg");
    fetcher.refuse = true;
    // The exception must not escape from Request. The caller still gets an id of its own, and the
    // failure arrives later as that id's result.
    const uint64_t refused = source->Request("oak/material.qvmat");
    fetcher.refuse = false;
    const uint64_t material = source->Request("pine/material.qvmat");
    const uint64_t created = source->Request("elm/material.qvmat");
    EXPECT_EQ(std::set<uint64_t>({index, thumbnail, refused, material, created}).size(), 5u) << base;
    EXPECT_FALSE(std::set<uint64_t>({index, thumbnail, refused, material, created}).contains(0));

    // Five requests were made but four reached the fetcher, so the third one recorded is the pine
    // material and not the refused oak one.
    ASSERT_EQ(fetcher.requests.size(), 4u);
    EXPECT_EQ(fetcher.requests[0].url, "https://library.test/api/materials/index.json") << base;
    EXPECT_EQ(fetcher.requests[1].url, "https://library.test/api/materials/oak/thumbnail.jpg") << base;
    EXPECT_EQ(fetcher.requests[2].url, "https://library.test/api/materials/pine/material.qvmat") << base;
    for (const http::FetchRequest& request : fetcher.requests) {
      EXPECT_EQ(request.method, "GET");
      EXPECT_TRUE(request.headers.empty() && request.body.empty());
      EXPECT_EQ(request.timeout, 30000ms);
      // This is 33 MiB (33 * 1,048,576 bytes).
      EXPECT_EQ(request.maxResponseBytes, 34'603'008u);
    }

    // Fetcher ids 101 to 104, finished out of order; one the source never handed out is ignored.
    fetcher.completed = {
        {.id = 103, .result = http::FetchResponse{.status = 404, .headers = {}, .body = Bytes("not here")}},
        {.id = 999, .result = http::FetchResponse{.status = 200, .headers = {}, .body = Bytes("stray")}},
        {.id = 101, .result = http::FetchResponse{.status = 200, .headers = {}, .body = Bytes("{}")}},
        {.id = 102, .result = std::unexpected("the connection was refused")},
        {.id = 104, .result = http::FetchResponse{.status = 201, .headers = {}, .body = Bytes("made")}},
    };
    // The refused request comes first, as it never waited for the fetcher. The others follow in
    // the order they finished: 103 is the pine material, 101 the index, 102 the thumbnail and 104
    // the elm material. With 999 ignored that makes five.
    const std::vector<LibraryResult> results = source->TakeCompleted();
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0].id, refused);
    EXPECT_FALSE(results[0].outcome.has_value());
    EXPECT_EQ(results[1].id, material);
    EXPECT_EQ(results[1].outcome, Outcome(std::unexpected("The library answered with status 404")));
    EXPECT_EQ(results[2].id, index);
    EXPECT_EQ(results[2].outcome, Outcome(Bytes("{}")));
    EXPECT_EQ(results[3].id, thumbnail);
    EXPECT_EQ(results[3].outcome, Outcome(std::unexpected("the connection was refused")));
    EXPECT_EQ(results[4].id, created);
    // Even a success status such as 201 that carries a body is an error here, and the body is not
    // passed on.
    EXPECT_EQ(results[4].outcome, Outcome(std::unexpected("The library answered with status 201")));
    EXPECT_TRUE(source->TakeCompleted().empty());
  }
}

TEST(HttpLibrarySourceTest, ALocationIsAnAddressOnlyWithALowerCaseScheme) {
  testsupport::LoopbackHttpServer server;
  // Only the index is served, so the thumbnail gets its 404 from a real exchange with the server.
  server.Serve("/lib/index.json", testsupport::LoopbackHttpServer::Answer(200, "{}"));
  const auto online = MakeLibrarySource(server.Url("/lib/"));
  const uint64_t index = online->Request("index.json");
  const uint64_t thumbnail = online->Request("oak/thumbnail.jpg");
  std::vector<LibraryResult> results = TakeAtLeast(*online, 2);
  ASSERT_EQ(results.size(), 2u);
  // The two fetches may finish in either order. Sorting by id restores the order of the requests,
  // as the later request has the higher id.
  std::ranges::sort(results, {}, &LibraryResult::id);
  EXPECT_EQ(results[0].id, index);
  EXPECT_EQ(results[0].outcome, Outcome(Bytes("{}")));
  EXPECT_EQ(results[1].id, thumbnail);
  EXPECT_EQ(results[1].outcome, Outcome(std::unexpected("The library answered with status 404")));

  const TemporaryFolder folder;
  // Taken as a path, the upper-case location is relative: a folder named "HTTP:" with
  // "library.test" inside, the doubled slash counting as one.
  folder.Write("HTTP:/library.test/index.json", Bytes("folder"));
  const fs::path previous = fs::current_path();
  // The relative location is looked up from the working folder, which belongs to the whole
  // process. It is therefore changed before the source is made and put back after the request; the
  // check between them is an EXPECT, so a mismatch can't skip the restoring line.
  fs::current_path(folder.path());
  const auto offline = MakeLibrarySource("HTTP://library.test");
  EXPECT_EQ(RequestNow(*offline, "index.json"), Outcome(Bytes("folder")));
  fs::current_path(previous);
}

}  // namespace
}  // namespace materiallibrary
