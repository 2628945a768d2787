// The recovery folder as several instances share it: ids, locks, listing, claims, writes and clean-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/WholeFile.h"
#include "services/recovery/RecoveryStore.h"

namespace {

namespace fs = std::filesystem;
using recovery::FileLock;
using recovery::RecoveryEntry;
using recovery::RecoveryInfo;
using recovery::RecoveryStore;

// The content doesn't matter to these tests: they check file names, descriptions and results, and
// never read a model back.
const std::vector<uint8_t> kBytes = {'Q', 'R', 'V', 'L'};

// Several stores open on the same folder stand in for several running instances, even within one
// process. Nothing here creates the folder: Open does it, so a test that puts files in place
// before opening a store has to create the folder itself.
class RecoveryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart, and the test name does so
    // for tests within one program.
    folder_ = fs::temp_directory_path() / ("quarvel-recovery-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a run that was killed before TearDown may have left a
    // folder of the same name, and its entries would show up in the listings.
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  RecoveryStore OpenStore() {
    auto store = RecoveryStore::Open(folder_);
    // The error is streamed only when the check fails, which is the only case in which there is
    // one to read.
    EXPECT_TRUE(store.has_value()) << store.error();
    // The store inside the expected is an lvalue, so it has to be moved out explicitly to reach
    // the caller without a copy.
    return std::move(*store);
  }
  void Put(const std::string& name, std::string_view bytes = "x") const {
    // The folder must exist, since an ofstream creates no folders and reports nothing here when it
    // can't open the file. The stream is a temporary, so the bytes are flushed and the file closed
    // by the end of the statement.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // This follows symbolic links, so a link whose target is gone counts as absent.
  bool Has(const std::string& name) const { return fs::exists(folder_ / name); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before tests compare them
    // with a whole list. Dot files and lock files are included.
    std::ranges::sort(names);
    return names;
  }
  // Keeps the order of the listing, so comparing the result checks the order as well as the
  // content.
  static std::vector<std::string> Ids(const std::vector<RecoveryEntry>& entries) {
    std::vector<std::string> ids;
    for (const auto& entry : entries) ids.push_back(entry.id);
    return ids;
  }

  fs::path folder_;
};

TEST_F(RecoveryStoreTest, TwoStoresOwnDifferentEntriesAndNeitherListsTheOther) {
  RecoveryStore first = OpenStore();
  RecoveryStore second = OpenStore();
  EXPECT_EQ(first.OwnId().size(), 16u);
  // Ids are 16 lowercase hex digits; the ids made up by hand in the tests below have the same
  // form.
  EXPECT_EQ(first.OwnId().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first.OwnId(), second.OwnId());
  // Both entries must be on disk before listing, or the empty lists would prove nothing. Both
  // stores also stay open to the end, so each still holds its own lock.
  ASSERT_TRUE(first.Write(kBytes, {}).has_value());
  ASSERT_TRUE(second.Write(kBytes, {}).has_value());
  EXPECT_TRUE(first.ListEntries().empty());
  EXPECT_TRUE(second.ListEntries().empty());
}

TEST_F(RecoveryStoreTest, WriteLeavesModelAndSortedDescriptionAndClosingKeepsThemButTheLock) {
  // Declared outside the block because the entry is looked up again after the store that wrote it
  // has closed at the end of the block.
  std::string id;
  {
    RecoveryStore store = OpenStore();
    id = store.OwnId();
    // The time is 0.9 s past a whole second. The description holds 1700000000, so the fraction is
    // cut off; rounding would give 1700000001.
    RecoveryInfo info{.documentPath = "/home/ann/plan.qrvl",
                      .name = "plan.qrvl",
                      .savedAt = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'900)),
                      .appVersion = "0.28"};
    ASSERT_TRUE(store.Write(kBytes, info).has_value());
    // Compares the exact text: keys in alphabetical order, two spaces of indent and a newline at
    // the end.
    EXPECT_EQ(ReadFileToString(folder_ / (id + ".json")),
              "{\n  \"appVersion\": \"0.28\",\n  \"documentPath\": \"/home/ann/plan.qrvl\",\n  \"name\": "
              "\"plan.qrvl\",\n  \"savedAt\": 1700000000\n}\n");
    EXPECT_TRUE(Has(id + ".lock"));
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{id + ".json", id + ".qrvl"}));

  // The next run lists the entry, making its lock file on the way.
  RecoveryStore next = OpenStore();
  const auto entries = next.ListEntries();
  ASSERT_EQ(Ids(entries), std::vector<std::string>{id});
  EXPECT_EQ(entries[0].name, "plan.qrvl");
  EXPECT_EQ(entries[0].documentPath, "/home/ann/plan.qrvl");
  EXPECT_EQ(entries[0].appVersion, "0.28");
  // What comes back is the whole second from the description, not the time with its 900 ms that
  // was handed to Write.
  EXPECT_EQ(entries[0].savedAt, std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)));
  EXPECT_EQ(entries[0].modelPath, folder_ / (id + ".qrvl"));
}

TEST_F(RecoveryStoreTest, EntryOfAKilledInstanceIsListedOnceItsLockIsGone) {
  fs::create_directories(folder_);
  Put("00000000000000aa.qrvl");
  // The pipe makes the parent wait until the child has tried to take the lock; without it the
  // listing could run first and find the entry free.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // A real process is needed here: the lock has to end because its holder dies, not because a
  // destructor releases it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = FileLock::Acquire(folder_ / "00000000000000aa.lock");
    // The result goes to the parent as a letter, since a failed expectation in the child would not
    // count in the parent's test run.
    const char held = lock ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    // Keeps the lock held until the signal arrives. SIGKILL can't be caught, so no clean-up code
    // runs in the child.
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  RecoveryStore store = OpenStore();
  EXPECT_TRUE(store.ListEntries().empty());
  // The entry is built by hand because the listing leaves it out while the lock is held.
  auto claimed = store.Claim({.id = "00000000000000aa", .modelPath = folder_ / "00000000000000aa.qrvl"});
  ASSERT_FALSE(claimed.has_value());
  EXPECT_EQ(claimed.error(), "Another Quarvel window is using this recovery file");

  kill(child, SIGKILL);
  // Returns only once the child has ended and the kernel has closed its files, so the lock is
  // certain to be gone before the next listing.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(Ids(store.ListEntries()), std::vector<std::string>{"00000000000000aa"});
}

TEST_F(RecoveryStoreTest, ListingDeletesOrphansAndLeavesDotFilesAlone) {
  fs::create_directories(folder_);
  Put("00000000000000b1.json", "{}");  // a description without a model
  Put("00000000000000b2.qrvl");
  Put(".00000000000000b2.qrvl.1-2-3.tmp");  // a crashed writer's temporary
  // A folder in the model's place is not a model, so the description put beside it counts as an
  // orphan too.
  fs::create_directory(folder_ / "00000000000000b3.qrvl");
  Put("00000000000000b3.json");
  // A link is not accepted as a model either, even though its target is a regular file that stays.
  // Because the target still exists, the check on this name below shows that the link itself was
  // removed.
  fs::create_symlink(folder_ / "00000000000000b2.qrvl", folder_ / "00000000000000b4.qrvl");
  RecoveryStore store = OpenStore();
  EXPECT_EQ(Ids(store.ListEntries()), std::vector<std::string>{"00000000000000b2"});
  EXPECT_FALSE(Has("00000000000000b1.json"));
  EXPECT_FALSE(Has("00000000000000b1.lock"));
  EXPECT_FALSE(Has("00000000000000b3.json"));
  EXPECT_FALSE(Has("00000000000000b4.qrvl"));
  EXPECT_TRUE(Has(".00000000000000b2.qrvl.1-2-3.tmp"));
}

TEST_F(RecoveryStoreTest, DescriptionsThatCannotBeReadListWithEmptyFieldsAfterTimedOnes) {
  fs::create_directories(folder_);
  // In c8 the number is too large for 64 bits. The one in c9 fits, but as seconds it lies far
  // beyond what a nanosecond clock can hold. Both must end up as no time at all rather than wrap
  // round to a false one.
  const std::vector<std::pair<std::string, std::string>> descriptions = {
      {"00000000000000c1", ""},
      {"00000000000000c2", "not json"},
      {"00000000000000c3", "[1, 2]"},
      {"00000000000000c4", R"({"savedAt": 12.5, "name": 7})"},
      {"00000000000000c5", R"({"savedAt": "100", "appVersion": "0.27"})"},
      {"00000000000000c6", R"({"savedAt": 100})"},
      {"00000000000000c7", R"({"savedAt": 200})"},
      {"00000000000000c8", R"({"savedAt": 99999999999999999999})"},
      {"00000000000000c9", R"({"savedAt": -9223372036854775807})"},
  };
  for (const auto& [id, text] : descriptions) {
    // Without a model beside it the listing would delete the description as an orphan.
    Put(id + ".qrvl");
    Put(id + ".json", text);
  }
  Put("00000000000000ca.qrvl");  // no description at all
  RecoveryStore store = OpenStore();
  const auto entries = store.ListEntries();
  // Timed entries come first, the newest leading: c7 with 200, then c6 with 100. The rest follow
  // by id. The "100" in c5 is a string and gives no time, otherwise c5 would stand ahead of c1.
  EXPECT_EQ(Ids(entries),
            (std::vector<std::string>{"00000000000000c7", "00000000000000c6", "00000000000000c1", "00000000000000c2",
                                      "00000000000000c3", "00000000000000c4", "00000000000000c5", "00000000000000c8",
                                      "00000000000000c9", "00000000000000ca"}));
  for (const auto& entry : entries) {
    // One unusable field doesn't spoil the others: the time of c5 is dropped, its version is kept.
    if (entry.id == "00000000000000c5") {
      EXPECT_EQ(entry.appVersion, "0.27");
    }
    if (entry.id == "00000000000000c4") {
      EXPECT_EQ(entry.name, "");
    }
  }
}

TEST_F(RecoveryStoreTest, ClaimsFailWithTheirMessages) {
  RecoveryStore store = OpenStore();
  Put("00000000000000d1.qrvl");
  const RecoveryEntry entry{.id = "00000000000000d1", .modelPath = folder_ / "00000000000000d1.qrvl"};

  // An empty id is refused with the same message as the store's own id.
  EXPECT_EQ(store.Claim({.id = ""}).error(), "This recovery file belongs to the running session");
  EXPECT_EQ(store.Claim({.id = store.OwnId()}).error(), "This recovery file belongs to the running session");
  auto first = store.Claim(entry);
  ASSERT_TRUE(first.has_value());
  // The first claim is still alive, so even the same store can't claim the entry again: the lock
  // also excludes holders within one process.
  EXPECT_EQ(store.Claim(entry).error(), "Another Quarvel window is using this recovery file");
  first->Discard();
  EXPECT_FALSE(Has("00000000000000d1.qrvl"));
  EXPECT_FALSE(Has("00000000000000d1.lock"));
  // With the lock gone as well, it is the missing model that makes this claim fail.
  EXPECT_EQ(store.Claim(entry).error(), "The recovery file no longer exists");
}

TEST_F(RecoveryStoreTest, ALockOnAFileNoLongerAtThePathIsNotHeld) {
  // Owners delete the lock file while they still hold it, as a discard does. A rival that opened the old file
  // before the delete gets its lock afterwards; counting that as held would give the entry two owners at once.
  fs::create_directories(folder_);
  const fs::path path = folder_ / "00000000000000e1.lock";
  // Counts the threads that believe they hold the lock; more than one at a time is the error
  // looked for.
  std::atomic<int> owners{0};
  std::atomic<bool> shared{false};
  const auto contend = [&] {
    for (int round = 0; round < 3000; ++round) {
      std::optional<FileLock> lock = FileLock::Acquire(path);
      // A failed attempt uses up the round, so the loop ends however the threads get in each
      // other's way.
      if (!lock) continue;
      // fetch_add returns the count before the addition: 0 means this thread is alone, anything
      // else that a rival is inside too.
      if (owners.fetch_add(1) != 0) shared = true;
      std::this_thread::yield();
      // Must come before the removal. Once the path is free a rival may rightly lock a new file
      // there while this thread still holds the old one, and a later decrement would report that
      // as sharing.
      owners.fetch_sub(1);
      std::error_code error;
      // The overload with an error code doesn't throw; an exception leaving a thread would end the
      // whole test program.
      fs::remove(path, error);
      lock->Release();
    }
  };
  std::vector<std::thread> rivals;
  for (int i = 0; i < 3; ++i) rivals.emplace_back(contend);
  for (std::thread& rival : rivals) rival.join();
  EXPECT_FALSE(shared.load());
}

TEST_F(RecoveryStoreTest, AsyncWriteResultsComeOnceAndDiscardKeepsTheLock) {
  RecoveryStore store = OpenStore();
  store.BeginWrite(kBytes, {});
  std::optional<recovery::WriteResult> result;
  // The write finishes in the background, so the result is polled for, with up to 2000 pauses of
  // at least 1 ms, about two seconds or more before giving up.
  for (int i = 0; i < 2000 && !result; ++i) {
    result = store.TakeWriteResult();
    if (!result) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(result.has_value());
  // The optional tells that a result has come, the expected inside it that the write succeeded.
  EXPECT_TRUE(result->has_value());
  EXPECT_FALSE(store.TakeWriteResult().has_value());

  store.Discard();
  // Model and description are gone, but the store is still open and its id still taken, so the
  // lock file stays.
  EXPECT_EQ(Names(), std::vector<std::string>{store.OwnId() + ".lock"});
  RecoveryStore other = OpenStore();
  // To another instance this is a lock file without an entry; because it is held, the clean-up
  // during listing must leave it in place.
  EXPECT_TRUE(other.ListEntries().empty());
  EXPECT_TRUE(Has(store.OwnId() + ".lock"));
}

TEST_F(RecoveryStoreTest, FailedWritesKeepThePreviousEntry) {
  RecoveryStore store = OpenStore();
  ASSERT_TRUE(store.Write(kBytes, {.name = "first"}).has_value());
  const fs::path description = folder_ / (store.OwnId() + ".json");
  const std::string before = ReadFileToString(description);

  // The temporary description's name is taken by a folder: the description cannot be written.
  fs::create_directory(folder_ / (store.OwnId() + ".json.tmp"));
  // The inner folder keeps the outer one from being empty, so a plain remove can't clear it out of
  // the way.
  fs::create_directory(folder_ / (store.OwnId() + ".json.tmp") / "x");
  auto failed = store.Write(kBytes, {.name = "second"});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "Could not write the recovery file's description");
  EXPECT_EQ(ReadFileToString(description), before);
  fs::remove_all(folder_ / (store.OwnId() + ".json.tmp"));

  // The model file's place is taken by a folder: the project writer refuses and the description stays.
  const fs::path model = folder_ / (store.OwnId() + ".qrvl");
  // The file has to go first, since create_directory doesn't replace a file.
  fs::remove(model);
  fs::create_directory(model);
  failed = store.Write(kBytes, {.name = "third"});
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("Could not write the recovery file: ")) << failed.error();
  // The description of the first write survives although its model is gone.
  EXPECT_EQ(ReadFileToString(description), before);
}

TEST_F(RecoveryStoreTest, OpeningFailsWhereNoFolderCanBeMade) {
  fs::create_directories(folder_);
  Put("file");
  // A path below a regular file can't be created by any user, whereas a folder without write
  // permission would not stop root.
  auto store = RecoveryStore::Open(folder_ / "file" / "recovery");
  ASSERT_FALSE(store.has_value());
  EXPECT_TRUE(store.error().starts_with("Could not create the recovery folder: ")) << store.error();
}

}  // namespace
