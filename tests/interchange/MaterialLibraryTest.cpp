// The material library over a folder, over a loopback HTTP server and over a source the test answers by hand: index
// states, lazy thumbnails, verified downloads, the cache folder and what a new index makes stale.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "ArchiveBuilder.h"
#include "TemporaryFolder.h"
#include "foundation/files/WholeFile.h"
#include "foundation/hash/Sha256.h"
#include "foundation/http/Fetcher.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "interchange/materiallibrary/Library.h"
#include "loopback/LoopbackHttpServer.h"

namespace materiallibrary {
namespace {

namespace fs = std::filesystem;
using materialfile::test::Bytes;
using materialfile::test::TemporaryFolder;
using testsupport::LoopbackHttpServer;
using namespace std::chrono_literals;

// The name must not be empty, because the writer would refuse the record and the result is
// dereferenced unchecked. Different names give different bytes and so different digests, which the
// tests use to tell one material from another.
std::vector<uint8_t> MaterialBytes(const std::string& name) {
  materialfile::MaterialFile file;
  file.name = name;
  return *materialfile::WriteMaterialFile(file);
}

// Gives the form in which the index names a material's content: 64 hex digits. Tests that never
// complete a download put 64 equal letters in its place.
std::string Digest(const std::vector<uint8_t>& bytes) {
  return hash::Sha256Hex(bytes);
}

struct Listed {
  std::string id;
  std::string sha256;
};

// Builds the index by joining strings, with no escaping, so an id must not contain quotes or
// backslashes. The id doubles as the name.
std::vector<uint8_t> IndexBytes(const std::vector<Listed>& entries) {
  std::string text = R"({"format": "quarvel-material-library", "version": 1, "materials": [)";
  for (const Listed& entry : entries) {
    // Comparing addresses finds the first entry, which works because the loop variable refers into
    // the vector itself. With an empty list the loop body never runs, so front() isn't called and
    // the result is a valid index with an empty array.
    if (&entry != &entries.front()) text += ", ";
    text += R"({"id": ")" + entry.id + R"(", "name": ")" + entry.id + R"(", "sha256": ")" + entry.sha256 + "\"}";
  }
  return Bytes(text + "]}");
}

// The test of index states also uses this on a cache without an index.json and expects an empty
// result, so a missing file must read as no bytes.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  return Bytes(ReadFileToString(path));
}

std::string AsString(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Copies the span into a vector so that it can be compared with expected bytes. It calls
// GetThumbnail, so it has the same side effect: the first call for a thumbnail that isn't at hand
// asks the source for it.
std::vector<uint8_t> Thumbnail(Library& library, size_t position) {
  const std::span<const uint8_t> bytes = library.GetThumbnail(position);
  return {bytes.begin(), bytes.end()};
}

// Every file under the folder, relative to it: what a cache holds, temporary files included.
std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are left out, so an empty folder left in a cache goes unnoticed by the tests.
    if (!entry.is_directory()) found.insert(fs::relative(entry.path(), folder).string());
  }
  return found;
}

// The materials of the test libraries: oak and pine are sound, elm's file is not the one its digest names, bad's
// is no material file at all.
struct Catalogue {
  // Members are initialized in the order they are declared: the digests in listed are made from
  // the files above it, and index is made from listed. Moving one of them up would read a member
  // that isn't built yet.
  std::vector<uint8_t> oak = MaterialBytes("Oak");
  std::vector<uint8_t> pine = MaterialBytes("Pine");
  std::vector<uint8_t> junk = Bytes("not a material");
  // Tests address these by position: 0 oak, 1 pine, 2 elm, 3 bad. The digest of bad does match its
  // junk, so that file passes the digest check and fails only when it is read as a material.
  std::vector<Listed> listed{
      {"oak", Digest(oak)}, {"pine", Digest(pine)}, {"elm", Digest(MaterialBytes("Elm"))}, {"bad", Digest(junk)}};
  std::vector<uint8_t> index = IndexBytes(listed);

  // index.json, oak with its thumbnail, elm and bad with their wrong files; pine is listed but not there.
  void WriteLibrary(const TemporaryFolder& folder, const fs::path& under) const {
    folder.Write(under / "index.json", index);
    folder.Write(under / "oak/thumbnail.jpg", Bytes("oak jpeg"));
    folder.Write(under / "oak/material.qvmat", oak);
    // Pine's bytes are a perfectly readable material, so nothing but the digest can reveal that
    // they aren't elm's.
    folder.Write(under / "elm/material.qvmat", pine);
    folder.Write(under / "bad/material.qvmat", junk);
  }
};

TEST(MaterialLibraryTest, AFolderLibraryDownloadsVerifiedMaterialsIntoItsCache) {
  const TemporaryFolder folder;
  const Catalogue catalogue;
  catalogue.WriteLibrary(folder, "library");
  const fs::path cache = folder.path() / "cache";
  Library library(MakeFolderLibrarySource(folder.path() / "library"), cache);
  // The constructor leaves the library loading; the index is taken in by Update.
  EXPECT_EQ(library.GetState(), LibraryState::kLoading);
  EXPECT_TRUE(library.GetEntries().empty());
  // The folder answers inside the request, so the first Update already has the index.
  library.Update();
  EXPECT_EQ(library.GetState(), LibraryState::kReady);
  ASSERT_EQ(library.GetEntries().size(), 4u);
  EXPECT_EQ(library.GetEntries()[3].id, "bad");

  // The first call returns nothing and only asks for the thumbnail; the answer is taken in by the
  // next Update. Oak's then appears, while pine, which has no thumbnail file, stays empty.
  EXPECT_TRUE(library.GetThumbnail(0).empty());
  EXPECT_TRUE(library.GetThumbnail(1).empty());
  library.Update();
  EXPECT_EQ(Thumbnail(library, 0), Bytes("oak jpeg"));
  EXPECT_TRUE(library.GetThumbnail(1).empty());

  library.RequestDownload(0);
  // Although a folder answers at once, the download counts as running until Update collects the
  // answer. The material and the end of the download therefore become visible together.
  EXPECT_TRUE(library.IsDownloading(0));
  EXPECT_EQ(library.GetMaterial(0), nullptr);
  library.Update();
  EXPECT_FALSE(library.IsDownloading(0));
  ASSERT_NE(library.GetMaterial(0), nullptr);
  EXPECT_EQ(library.GetMaterial(0)->name, "Oak");

  // The three downloads fail at three different stages: the file is missing, its digest is wrong,
  // or its content can't be read as a material.
  for (size_t position : {1, 2, 3}) library.RequestDownload(position);
  library.Update();
  const std::vector<LibraryError> expected{
      {"pine", "The library has no pine/material.qvmat"},
      {"elm", "The downloaded material doesn't match the library"},
      {"bad", materialfile::ReadMaterialFile(catalogue.junk).error()},
  };
  // Errors come in the order of the requests, and taking them empties the list. Pine's missing
  // thumbnail isn't among them, as thumbnails fail silently.
  EXPECT_EQ(library.TakeErrors(), expected);
  EXPECT_TRUE(library.TakeErrors().empty());
  for (size_t position : {1, 2, 3}) {
    EXPECT_EQ(library.GetMaterial(position), nullptr);
    EXPECT_FALSE(library.IsDownloading(position));
  }

  // Positions past the list are no entry at all.
  library.RequestDownload(4);
  EXPECT_TRUE(library.GetThumbnail(4).empty());
  EXPECT_EQ(library.GetMaterial(4), nullptr);
  EXPECT_FALSE(library.IsDownloading(4));

  // Only what arrived whole and checked is cached, each written in one piece (no temporary files stay behind).
  const std::string oak_digest = catalogue.listed[0].sha256;
  // Files are kept per id and named by the digest from the index, so content for one digest can't
  // be mistaken for another's. Elm and bad left nothing behind, nor did pine.
  EXPECT_EQ(FilesUnder(cache), (std::set<std::string>{"index.json", "oak/" + oak_digest + "-thumbnail.jpg",
                                                      "oak/" + oak_digest + ".qvmat"}));
  EXPECT_EQ(ReadFile(cache / "index.json"), catalogue.index);
  EXPECT_EQ(ReadFile(cache / "oak" / (oak_digest + ".qvmat")), catalogue.oak);
}

TEST(MaterialLibraryTest, OfflineTheCachedIndexThumbnailsAndMaterialsStayUsable) {
  const TemporaryFolder folder;
  const Catalogue catalogue;
  catalogue.WriteLibrary(folder, "library");
  const fs::path cache = folder.path() / "cache";
  {
    // This library lives only inside the block. The one that follows shares nothing with it except
    // the files in the cache folder.
    Library online(MakeFolderLibrarySource(folder.path() / "library"), cache);
    online.Update();
    // Called for its side effect of requesting the thumbnail; the returned bytes are still empty
    // here.
    static_cast<void>(online.GetThumbnail(0));
    online.RequestDownload(0);
    online.Update();
    ASSERT_NE(online.GetMaterial(0), nullptr);
  }
  // A cached file that is not the one the index names is passed over for the source.
  folder.Write(cache / "elm" / (catalogue.listed[2].sha256 + ".qvmat"), catalogue.pine);

  // The source folder doesn't exist, so whatever this library shows must come from the cache.
  Library offline(MakeFolderLibrarySource(folder.path() / "nowhere"), cache);
  offline.Update();
  // The state tells how the request for the index ended, not whether there is something to show:
  // it is failed, yet the four cached entries remain usable.
  EXPECT_EQ(offline.GetState(), LibraryState::kFailed);
  ASSERT_EQ(offline.GetEntries().size(), 4u);
  EXPECT_EQ(Thumbnail(offline, 0), Bytes("oak jpeg"));
  offline.RequestDownload(0);
  // No Update is needed after the request: a material whose cached file matches its digest is
  // there as soon as RequestDownload returns.
  ASSERT_NE(offline.GetMaterial(0), nullptr);
  EXPECT_EQ(offline.GetMaterial(0)->name, "Oak");
  EXPECT_FALSE(offline.IsDownloading(0));
  offline.RequestDownload(1);
  offline.RequestDownload(2);
  // Elm does have a cached file, but it holds pine's bytes and fails the digest check, so the
  // request goes on to the source.
  EXPECT_TRUE(offline.IsDownloading(2));
  offline.Update();
  // Elm's error is the source's, not a digest mismatch, which shows that the bad cached copy was
  // skipped without a report.
  const std::vector<LibraryError> expected{{"pine", "The library has no pine/material.qvmat"},
                                           {"elm", "The library has no elm/material.qvmat"}};
  EXPECT_EQ(offline.TakeErrors(), expected);
}

TEST(MaterialLibraryTest, WithoutACacheFolderNothingIsReadOrWritten) {
  const TemporaryFolder folder;
  const Catalogue catalogue;
  catalogue.WriteLibrary(folder, "library");
  fs::create_directories(folder.path() / "work");
  const fs::path previous = fs::current_path();
  // An empty cache path joined with "index.json" would be a relative path, resolved against the
  // current folder. Moving into an otherwise empty work folder makes such a stray read or write
  // visible.
  fs::current_path(folder.path() / "work");
  {
    // An index.json where a relative cache would look for it.
    folder.Write("work/index.json", IndexBytes({{"other", catalogue.listed[0].sha256}}));
    Library library(MakeFolderLibrarySource(folder.path() / "library"), fs::path());
    library.Update();
    // Four entries prove that the library's own index is in use; the planted one lists a single
    // material.
    ASSERT_EQ(library.GetEntries().size(), 4u);
    static_cast<void>(library.GetThumbnail(0));
    library.RequestDownload(0);
    library.Update();
    EXPECT_NE(library.GetMaterial(0), nullptr);
    EXPECT_FALSE(library.GetThumbnail(0).empty());
  }
  // Checked after the library is gone, so anything written by its destructor would show up as
  // well.
  EXPECT_EQ(FilesUnder(folder.path() / "work"), std::set<std::string>{"index.json"});
  EXPECT_EQ(ReadFile(folder.path() / "work/index.json"), IndexBytes({{"other", catalogue.listed[0].sha256}}));
  // The current folder belongs to the whole process, so it is put back for later tests, and before
  // the temporary folder around it is destroyed.
  fs::current_path(previous);
}

// Cache writes that fail change nothing the interface sees.
TEST(MaterialLibraryTest, ACacheThatCannotBeWrittenIsPassedOverSilently) {
  const TemporaryFolder folder;
  const Catalogue catalogue;
  catalogue.WriteLibrary(folder, "library");
  // Two levels are blocked in turn: with "cache-a" the cache folder itself can't be made, while
  // "cache-b" can take the index but has no place for oak's files.
  for (const fs::path& blocked : {fs::path("cache-a"), fs::path("cache-b/oak")}) {
    folder.Write(blocked, Bytes("a file where a folder belongs"));
    // The first component of the path is the cache folder: "cache-b/oak" gives "cache-b".
    const fs::path cache = folder.path() / (blocked.begin()->string());
    Library library(MakeFolderLibrarySource(folder.path() / "library"), cache);
    library.Update();
    EXPECT_EQ(library.GetState(), LibraryState::kReady) << blocked;
    EXPECT_TRUE(library.GetThumbnail(0).empty());
    library.RequestDownload(0);
    library.Update();
    EXPECT_NE(library.GetMaterial(0), nullptr) << blocked;
    // The bytes come from the source and are kept in memory, so a failed write costs nothing but
    // the cached copy.
    EXPECT_FALSE(library.GetThumbnail(0).empty()) << blocked;
    EXPECT_TRUE(library.TakeErrors().empty()) << blocked;
  }
  // The blocking file must survive unchanged; the library may not delete it to make room for its
  // folder.
  EXPECT_EQ(ReadFile(folder.path() / "cache-b/oak"), Bytes("a file where a folder belongs"));
}

// A material file in the library folder changed between two downloads: whatever it is now, the library never blocks
// on it and never takes a part of it for the material.
TEST(MaterialLibraryTest, FolderFilesChangedBetweenDownloadsFailWithTheirReason) {
  const TemporaryFolder folder;
  const Catalogue catalogue;
  catalogue.WriteLibrary(folder, "library");
  const fs::path oak = folder.path() / "library/oak/material.qvmat";
  const std::string missing = "The library has no oak/material.qvmat";
  // A truncated file is still delivered, so the digest catches it, while the other changes are
  // reported as if the file weren't there. The pipe matters because opening one for reading
  // normally waits for a writer, which would hang the caller. The last case is one byte over
  // kMaxItemBytes.
  const struct {
    const char* change;
    std::function<void()> apply;
    std::string message;
  } cases[] = {
      {"removed", [&] { fs::remove(oak); }, missing},
      {"truncated", [&] { fs::resize_file(oak, catalogue.oak.size() / 2); },
       "The downloaded material doesn't match the library"},
      {"made a pipe",
       [&] {
         fs::remove(oak);
         ASSERT_EQ(mkfifo(oak.c_str(), 0600), 0);
       },
       missing},
      {"made a folder",
       [&] {
         fs::remove(oak);
         fs::create_directories(oak / "x");
       },
       missing},
      {"grown past the cap", [&] { fs::resize_file(oak, kMaxItemBytes + 1); }, missing},
  };
  for (const auto& [change, apply, message] : cases) {
    // The previous case may have left a folder with something in it, which a plain remove can't
    // delete. Each case starts again from the sound file.
    fs::remove_all(oak);
    folder.Write(oak.lexically_relative(folder.path()), catalogue.oak);
    // Without a cache folder the second library can't fall back on what this one downloaded. The
    // first download proves that the file was good before the change.
    Library library(MakeFolderLibrarySource(folder.path() / "library"), fs::path());
    library.Update();
    library.RequestDownload(0);
    library.Update();
    ASSERT_NE(library.GetMaterial(0), nullptr) << change;

    apply();
    Library again(MakeFolderLibrarySource(folder.path() / "library"), fs::path());
    again.Update();
    again.RequestDownload(0);
    again.Update();
    EXPECT_EQ(again.GetMaterial(0), nullptr) << change;
    EXPECT_EQ(again.TakeErrors(), std::vector<LibraryError>({{"oak", message}})) << change;
  }
}

// Polls the library once a frame until `done` or ten seconds.
bool UpdateUntil(Library& library, const std::function<bool()>& done) {
  // The deadline is checked at the head of the loop and done() right after an Update, so at least
  // one Update is made. On a timeout the result is false, which the callers assert on.
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
    library.Update();
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(MaterialLibraryTest, AnOnlineLibraryReportsStatusesAndMismatchesAsDownloadErrors) {
  const Catalogue catalogue;
  LoopbackHttpServer server;
  // Only the index and the materials of oak and elm are served. Pine's material and oak's
  // thumbnail have no answer set up and get a 404.
  server.Serve("/lib/index.json", LoopbackHttpServer::Answer(200, AsString(catalogue.index)));
  server.Serve("/lib/oak/material.qvmat", LoopbackHttpServer::Answer(200, AsString(catalogue.oak)));
  server.Serve("/lib/elm/material.qvmat", LoopbackHttpServer::Answer(200, AsString(catalogue.pine)));
  const TemporaryFolder folder;
  Library library(MakeLibrarySource(server.Url("/lib")), folder.path());
  ASSERT_TRUE(UpdateUntil(library, [&] { return library.GetState() != LibraryState::kLoading; }));
  EXPECT_EQ(library.GetState(), LibraryState::kReady);
  ASSERT_EQ(library.GetEntries().size(), 4u);

  EXPECT_TRUE(library.GetThumbnail(0).empty());
  for (size_t position : {0, 1, 2}) library.RequestDownload(position);
  ASSERT_TRUE(UpdateUntil(
      library, [&] { return !library.IsDownloading(0) && !library.IsDownloading(1) && !library.IsDownloading(2); }));
  ASSERT_NE(library.GetMaterial(0), nullptr);
  EXPECT_EQ(library.GetMaterial(0)->name, "Oak");
  std::vector<LibraryError> errors = library.TakeErrors();
  // Transfers may finish in any order, so the errors are sorted by id before they are compared.
  std::ranges::sort(errors, {}, &LibraryError::id);
  const std::vector<LibraryError> expected{{"elm", "The downloaded material doesn't match the library"},
                                           {"pine", "The library answered with status 404"}};
  EXPECT_EQ(errors, expected);
  // The thumbnail's 404 is silent and not asked again.
  ASSERT_TRUE(server.WaitForRequests(5, 10s));
  // The five requests waited for are the index, oak's thumbnail and three materials. Waiting makes
  // sure that the thumbnail was really asked for before the count below is taken.
  library.Update();
  EXPECT_TRUE(library.GetThumbnail(0).empty());
  library.Update();
  // The second GetThumbnail call came after the first request, so a count of 1 shows that it
  // didn't ask again.
  EXPECT_EQ(std::ranges::count(server.Requests(), "/lib/oak/thumbnail.jpg", &testsupport::ReceivedRequest::target), 1);
  EXPECT_EQ(FilesUnder(folder.path()),
            (std::set<std::string>{"index.json", "oak/" + catalogue.listed[0].sha256 + ".qvmat"}));

  // A library whose index is missing has failed, with nothing to show.
  Library missing(MakeLibrarySource(server.Url("/elsewhere")), fs::path());
  // Nothing is served under this address and there is no cached index to fall back on, so the list
  // stays empty.
  ASSERT_TRUE(UpdateUntil(missing, [&] { return missing.GetState() != LibraryState::kLoading; }));
  EXPECT_EQ(missing.GetState(), LibraryState::kFailed);
  EXPECT_TRUE(missing.GetEntries().empty());
}

TEST(MaterialLibraryTest, UpdateReturnsAtOnceWhileTheServerStalls) {
  const Catalogue catalogue;
  LoopbackHttpServer server;
  LoopbackHttpServer::Script stalled = LoopbackHttpServer::Answer(200, AsString(catalogue.index));
  // The delay is longer than the four seconds allowed below. If an Update or the destructor waited
  // for the answer, the time limit would be exceeded.
  stalled.front().delay = 5000ms;
  server.Serve("/lib/index.json", stalled);
  const auto started = std::chrono::steady_clock::now();
  {
    Library library(MakeLibrarySource(server.Url("/lib")), fs::path());
    library.Update();
    // Makes sure the request has reached the server, so the next Update runs with a transfer truly
    // in progress.
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    library.Update();
    EXPECT_EQ(library.GetState(), LibraryState::kLoading);
    EXPECT_TRUE(library.GetEntries().empty());
    // Both frames ended while the server was still silent; leaving abandons the transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  }
  // Measured again outside the block, so that the time taken by the library's destructor counts
  // too.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST(MaterialLibraryTest, AMaterialChangedWhileItDownloadsIsFetchedAgainWithItsNewDigest) {
  const std::vector<uint8_t> old_oak = MaterialBytes("Old oak");
  const std::vector<uint8_t> new_oak = MaterialBytes("New oak");
  const TemporaryFolder cache;
  // The cache lists oak with its old digest while the server already has the new one, so the
  // download below starts from an outdated entry.
  cache.Write("index.json", IndexBytes({{"oak", Digest(old_oak)}}));
  LoopbackHttpServer server;
  server.Serve("/lib/index.json", LoopbackHttpServer::Answer(200, AsString(IndexBytes({{"oak", Digest(new_oak)}}))));
  LoopbackHttpServer::Script slow = LoopbackHttpServer::Answer(200, AsString(new_oak));
  // Gives the new index time to arrive while the material is still on its way. If the material
  // came first, it would be checked against the old digest and could be reported as a mismatch.
  slow.front().delay = 1000ms;
  server.Serve("/lib/oak/material.qvmat", slow);

  Library library(MakeLibrarySource(server.Url("/lib")), cache.path());
  library.Update();
  // The cached index is shown while the library's own is on its way.
  EXPECT_EQ(library.GetState(), LibraryState::kReady);
  ASSERT_EQ(library.GetEntries().size(), 1u);
  EXPECT_EQ(library.GetEntries()[0].sha256, Digest(old_oak));
  library.RequestDownload(0);
  ASSERT_TRUE(UpdateUntil(library, [&] { return library.GetMaterial(0) != nullptr; }));
  EXPECT_EQ(library.GetMaterial(0)->name, "New oak");
  EXPECT_EQ(library.GetEntries()[0].sha256, Digest(new_oak));
  EXPECT_TRUE(library.TakeErrors().empty());
  // One request was made under the old digest and one after the new index changed it. No error is
  // reported for the first, since its entry was replaced in the meantime.
  EXPECT_EQ(std::ranges::count(server.Requests(), "/lib/oak/material.qvmat", &testsupport::ReceivedRequest::target), 2);
  EXPECT_EQ(ReadFile(cache.path() / "oak" / (Digest(new_oak) + ".qvmat")), new_oak);
}

// A source answered by hand, item by item, so that answers can arrive in any order.
struct HandSource {
  std::vector<std::string> items;  // request id n asked for items[n - 1]
  std::vector<LibraryResult> finished;

  // The id of the latest request for the item, or 0.
  uint64_t Latest(const std::string& item) const {
    // Counts down from the size so that the unsigned counter stops at 0 without wrapping. As ids
    // start at 1, the counter is the id itself: with items {"a", "b", "a"}, the latest "a" is 3.
    for (size_t n = items.size(); n > 0; --n) {
      if (items[n - 1] == item) return n;
    }
    return 0;
  }
  size_t Count(const std::string& item) const { return std::ranges::count(items, item); }
  // Queues an answer for the latest request of the item. The library sees it at its next
  // TakeCompleted, not before.
  void Answer(const std::string& item, std::expected<std::vector<uint8_t>, std::string> outcome) {
    finished.push_back({Latest(item), std::move(outcome)});
  }
};

// The library owns its source through a unique_ptr, so the state a test has to reach is kept
// outside, in a HandSource. This class merely refers to it, which is why the tests declare the
// HandSource before the library: it must outlive it.
class ByHand final : public LibrarySource {
 public:
  explicit ByHand(HandSource& hand) : hand_(hand) {}
  uint64_t Request(std::string item) override {
    hand_.items.push_back(std::move(item));
    // The size after the push is the id, so the first request gets 1 and 0 stays free to mean "no
    // request".
    return hand_.items.size();
  }
  // Hands the queue over and leaves an empty one in its place, so an answer is delivered once.
  std::vector<LibraryResult> TakeCompleted() override { return std::exchange(hand_.finished, {}); }

 private:
  HandSource& hand_;
};

TEST(MaterialLibraryTest, TheIndexAnswerDecidesTheStateAndACachedIndexFillsTheWait) {
  const std::vector<uint8_t> listed = IndexBytes({{"oak", std::string(64, 'a')}});
  // Has two entries where the other index has one, so the count alone tells which index is being
  // shown.
  const std::vector<uint8_t> two = IndexBytes({{"elm", std::string(64, 'e')}, {"ash", std::string(64, 'f')}});
  // The waiting state is what the library reports before the index is answered: ready if a cached
  // index could be parsed, loading otherwise. A failed answer keeps the cached entries, whereas a
  // valid index without materials does replace them and leaves none.
  const struct {
    std::optional<std::vector<uint8_t>> cached;  // the cache's index.json
    std::expected<std::vector<uint8_t>, std::string> answer;
    LibraryState waiting;
    LibraryState answered;
    size_t entries;
  } cases[] = {
      {std::nullopt, listed, LibraryState::kLoading, LibraryState::kReady, 1},
      {std::nullopt, std::unexpected("offline"), LibraryState::kLoading, LibraryState::kFailed, 0},
      {std::nullopt, Bytes(R"({"format": 1})"), LibraryState::kLoading, LibraryState::kFailed, 0},
      {two, std::unexpected("offline"), LibraryState::kReady, LibraryState::kFailed, 2},
      {two, Bytes("[]"), LibraryState::kReady, LibraryState::kFailed, 2},
      {two, IndexBytes({}), LibraryState::kReady, LibraryState::kReady, 0},
      // A cached index that does not parse is ignored.
      {Bytes("{not json"), listed, LibraryState::kLoading, LibraryState::kReady, 1},
  };
  for (const auto& [cached, answer, waiting, answered, entries] : cases) {
    const std::string label = cached ? AsString(*cached) : "no cache";
    const TemporaryFolder cache;
    if (cached) cache.Write("index.json", *cached);
    HandSource hand;
    Library library(std::make_unique<ByHand>(hand), cache.path());
    // Construction alone sends no request; the first Update asks for the index, and the second
    // must not ask again.
    EXPECT_TRUE(hand.items.empty());
    library.Update();
    library.Update();
    EXPECT_EQ(hand.items, std::vector<std::string>{"index.json"});
    EXPECT_EQ(library.GetState(), waiting) << label;
    hand.Answer("index.json", answer);
    library.Update();
    EXPECT_EQ(library.GetState(), answered) << label;
    EXPECT_EQ(library.GetEntries().size(), entries) << label;
    // Only an index that parsed replaces the cached one.
    const std::vector<uint8_t> kept =
        answered == LibraryState::kReady ? *answer : cached.value_or(std::vector<uint8_t>());
    // The kept bytes are empty when there was no cached index and the answer failed, so this also
    // checks that a failed answer isn't stored.
    EXPECT_EQ(ReadFile(cache.path() / "index.json"), kept) << label;
    // Asked once for the library's lifetime.
    library.Update();
    EXPECT_EQ(hand.Count("index.json"), 1u);
  }
}

TEST(MaterialLibraryTest, ThumbnailsAreAskedForOnceAndDownloadsOnceWhileInFlight) {
  const std::vector<uint8_t> oak = MaterialBytes("Oak");
  HandSource hand;
  // With no cache folder, whatever the library needs has to show up in hand.items.
  Library library(std::make_unique<ByHand>(hand), fs::path());
  library.Update();
  hand.Answer("index.json",
              IndexBytes({{"oak", Digest(oak)}, {"pine", std::string(64, 'b')}, {"elm", std::string(64, 'c')}}));
  library.Update();
  for (size_t position : {0, 1, 2}) {
    EXPECT_TRUE(library.GetThumbnail(position).empty());
    EXPECT_TRUE(library.GetThumbnail(position).empty());
  }
  EXPECT_EQ(hand.Count("oak/thumbnail.jpg"), 1u);
  hand.Answer("oak/thumbnail.jpg", Bytes("jpeg"));
  // An empty answer and a failed one are treated alike: no thumbnail, no error and no second
  // request.
  hand.Answer("pine/thumbnail.jpg", std::vector<uint8_t>());
  hand.Answer("elm/thumbnail.jpg", std::unexpected("gone"));
  library.Update();
  EXPECT_EQ(Thumbnail(library, 0), Bytes("jpeg"));
  EXPECT_TRUE(library.GetThumbnail(1).empty());
  EXPECT_TRUE(library.GetThumbnail(2).empty());
  // The index and three thumbnails make four. The calls just above would have raised the count if
  // an empty or failed thumbnail were asked for again.
  EXPECT_EQ(hand.items.size(), 4u);
  EXPECT_TRUE(library.TakeErrors().empty());

  library.RequestDownload(0);
  library.RequestDownload(0);
  EXPECT_EQ(hand.Count("oak/material.qvmat"), 1u);
  library.Update();
  EXPECT_TRUE(library.IsDownloading(0));
  hand.Answer("oak/material.qvmat", oak);
  // The answer is already waiting in the queue, but the library's state changes only in Update.
  EXPECT_TRUE(library.IsDownloading(0));
  library.Update();
  EXPECT_FALSE(library.IsDownloading(0));
  ASSERT_NE(library.GetMaterial(0), nullptr);
  // Already there: nothing more is asked for.
  library.RequestDownload(0);
  EXPECT_EQ(hand.Count("oak/material.qvmat"), 1u);
  // An answer nobody asked for is ignored.
  hand.finished.push_back({99, oak});
  library.Update();
  EXPECT_TRUE(library.TakeErrors().empty());
}

TEST(MaterialLibraryTest, ANewIndexDropsTheMaterialsAndThumbnailsItChanges) {
  const std::vector<uint8_t> oak = MaterialBytes("Oak");
  const std::vector<uint8_t> pine = MaterialBytes("Pine");
  const std::vector<uint8_t> elm = MaterialBytes("Elm");
  const std::vector<uint8_t> new_pine = MaterialBytes("New pine");
  const TemporaryFolder cache;
  // The cache holds a complete library: an index, and for each id a material and a thumbnail under
  // matching digests. The thumbnail's bytes are just the id, which makes it easy to see whose it
  // is.
  cache.Write("index.json", IndexBytes({{"oak", Digest(oak)}, {"pine", Digest(pine)}, {"elm", Digest(elm)}}));
  for (const auto& [id, bytes] : {std::pair{"oak", oak}, std::pair{"pine", pine}, std::pair{"elm", elm}}) {
    cache.Write(fs::path(id) / (Digest(bytes) + ".qvmat"), bytes);
    cache.Write(fs::path(id) / (Digest(bytes) + "-thumbnail.jpg"), Bytes(id));
  }
  HandSource hand;
  Library library(std::make_unique<ByHand>(hand), cache.path());
  library.Update();
  for (size_t position : {0, 1, 2}) {
    library.RequestDownload(position);
    // With a matching cached file, the material and the thumbnail are both there without another
    // Update.
    ASSERT_NE(library.GetMaterial(position), nullptr);
    EXPECT_FALSE(library.GetThumbnail(position).empty());
  }
  // Everything came from the cache.
  EXPECT_EQ(hand.items, std::vector<std::string>{"index.json"});

  hand.Answer("index.json",
              IndexBytes({{"ash", std::string(64, 'f')}, {"oak", Digest(oak)}, {"pine", Digest(new_pine)}}));
  library.Update();
  // The new index puts ash first, which moves oak from position 0 to 1 and pine from 1 to 2, and
  // elm is gone. What is loaded must therefore follow the id and digest, not the position.
  ASSERT_EQ(library.GetEntries().size(), 3u);
  // Oak's material was at this position a moment ago; ash must not inherit it.
  EXPECT_EQ(library.GetMaterial(0), nullptr);
  ASSERT_NE(library.GetMaterial(1), nullptr);
  EXPECT_EQ(library.GetMaterial(1)->name, "Oak");
  EXPECT_EQ(Thumbnail(library, 1), Bytes("oak"));
  // Pine's digest changed: its material and thumbnail are gone and asked for anew.
  EXPECT_EQ(library.GetMaterial(2), nullptr);
  // The old thumbnail is still in the cache folder, but its name carries the old digest, so it
  // isn't found for the new one. This call sends the request that the list below expects ahead of
  // the material's.
  EXPECT_TRUE(library.GetThumbnail(2).empty());
  library.RequestDownload(2);
  EXPECT_EQ(hand.items, (std::vector<std::string>{"index.json", "pine/thumbnail.jpg", "pine/material.qvmat"}));
  hand.Answer("pine/thumbnail.jpg", Bytes("new pine"));
  library.Update();
  EXPECT_EQ(Thumbnail(library, 2), Bytes("new pine"));
  // The new thumbnail is stored under the new digest, where a later start with the same index
  // would look for it.
  EXPECT_EQ(ReadFile(cache.path() / "pine" / (Digest(new_pine) + "-thumbnail.jpg")), Bytes("new pine"));
}

}  // namespace
}  // namespace materiallibrary
