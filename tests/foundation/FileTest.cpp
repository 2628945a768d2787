// Tests of the whole-file helpers, the capped whole-file reader and the atomic file replacement.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/files/AtomicFile.h"
#include "foundation/files/RegularFile.h"
#include "foundation/files/WholeFile.h"
#include "support/EnforceFilePermissions.h"
#include "support/InjectedFileFailures.h"

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("quarvel-file-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes `content` over `target`, which holds `old_content`, under a file-size limit far below either.
  void ExpectFailedWriteKeeps(const fs::path& target, const std::string& old_content, const std::string& content);

  void Put(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Every name in the folder, so a test sees temporary files left behind.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder_)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every path below the folder, relative to it, links not followed.
  std::vector<std::string> Tree() const {
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(folder_)) {
      paths.push_back(item.path().lexically_relative(folder_).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  // Links named by their path below the folder, each with its target as stored.
  void MakeLinks(const std::vector<std::pair<std::string, std::string>>& links) const {
    for (const auto& [link, target] : links) fs::create_symlink(target, folder_ / link);
  }
  void ExpectLinksKept(const std::vector<std::pair<std::string, std::string>>& links) const {
    for (const auto& [link, target] : links) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder_ / link))) << link;
      EXPECT_EQ(fs::read_symlink(folder_ / link), target) << link;
    }
  }

  fs::path folder_;
};

TEST_F(FileTest, ReadGivesEveryByteOrNothing) {
  const std::string with_nul("a\0b\r\n\xff", 6);
  Put(folder_ / "bytes", with_nul);
  EXPECT_EQ(ReadFileToString(folder_ / "bytes"), with_nul);

  const std::string large(300000, 'x');  // several read chunks
  Put(folder_ / "large", large);
  EXPECT_EQ(ReadFileToString(folder_ / "large"), large);

  EXPECT_EQ(ReadFileToString(folder_ / "missing"), "");
  EXPECT_EQ(ReadFileToString(folder_), "");  // a folder can be opened but not read
}

// The capped reader reads only a regular file within its cap: a sparse file far past it is refused from its size
// before anything is allocated, and a FIFO or a device is never opened for reading, so nothing waits on a writer.
TEST_F(FileTest, CappedReadTakesOnlyRegularFilesWithinTheCap) {
  using files::FileReadFailure;
  const std::string with_nul("a\0b\r\n\xff", 6);
  Put(folder_ / "bytes", with_nul);
  Put(folder_ / "empty", "");
  fs::create_symlink("bytes", folder_ / "link");
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  { std::ofstream sparse(folder_ / "sparse"); }
  ASSERT_EQ(::truncate((folder_ / "sparse").c_str(), off_t{800} << 20), 0);  // 800 MB of holes

  struct Case {
    const char* name;
    fs::path path;
    uint64_t cap;
    std::expected<std::string, FileReadFailure> text;
    std::optional<FileReadFailure> bytes_failure;  // none: the same bytes as the text
  };
  const Case cases[] = {
      {"within the cap", folder_ / "bytes", 6, with_nul, std::nullopt},
      {"one byte past the cap", folder_ / "bytes", 5, std::unexpected(FileReadFailure::kSize), FileReadFailure::kSize},
      {"through a link", folder_ / "link", 6, with_nul, std::nullopt},
      {"empty", folder_ / "empty", 6, std::string(), FileReadFailure::kSize},
      {"sparse, far past the cap", folder_ / "sparse", 256 << 20, std::unexpected(FileReadFailure::kSize),
       FileReadFailure::kSize},
      {"FIFO", folder_ / "fifo", 6, std::unexpected(FileReadFailure::kOpen), FileReadFailure::kOpen},
      {"device", "/dev/zero", 6, std::unexpected(FileReadFailure::kOpen), FileReadFailure::kOpen},
      {"folder", folder_, 6, std::unexpected(FileReadFailure::kOpen), FileReadFailure::kOpen},
      {"missing", folder_ / "missing", 6, std::unexpected(FileReadFailure::kOpen), FileReadFailure::kOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files::ReadRegularFileText(c.path, c.cap), c.text);
    const auto bytes = files::ReadRegularFile(c.path, c.cap);
    if (c.bytes_failure) {
      EXPECT_EQ(bytes, std::unexpected(*c.bytes_failure));
    } else {
      EXPECT_EQ(bytes, std::vector<uint8_t>(c.text->begin(), c.text->end()));
    }
  }
}

// Contents of many megabytes, which are written past the page cache in whole blocks, with a tail of no whole block.
std::string LargeContent() {
  std::string content((size_t{9} << 20) + 123, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) >> 8);
  return content;
}

TEST_F(FileTest, WriteReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  const fs::path target = folder_ / "state.json";
  const std::string cases[] = {std::string("first, longer content\n"), LargeContent(), std::string("short"),
                               std::string("\0\1", 2), std::string()};
  for (const std::string& content : cases) {
    SCOPED_TRACE(content.size());
    ASSERT_TRUE(WriteStringToFile(target, content).has_value());
    EXPECT_EQ(ReadFileToString(target), content);
    EXPECT_EQ(Listing(), std::vector<std::string>{"state.json"});
  }
}

TEST_F(FileTest, WriteAcceptsTheLongestFileName) {
  const std::string name(255, 'n');
  ASSERT_TRUE(WriteStringToFile(folder_ / name, "content").has_value());
  EXPECT_EQ(ReadFileToString(folder_ / name), "content");
  EXPECT_EQ(Listing(), std::vector<std::string>{name});
}

TEST_F(FileTest, WriteKeepsTheFilesPermissions) {
  const fs::path target = folder_ / "private";
  Put(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(WriteStringToFile(target, "new").has_value());
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileTest, WriteReportsFailureAndLeavesTheOldTargetAlone) {
  const fs::path missing_folder = folder_ / "no" / "such" / "file";
  const auto no_folder = WriteStringToFile(missing_folder, "x");
  ASSERT_FALSE(no_folder.has_value());
  EXPECT_NE(no_folder.error().find(missing_folder.string()), std::string::npos) << no_folder.error();

  // A folder in the target's place can't be replaced by a file.
  const fs::path occupied = folder_ / "occupied";
  fs::create_directory(occupied);
  Put(occupied / "inside", "kept");
  EXPECT_FALSE(WriteStringToFile(occupied, "x").has_value());
  EXPECT_EQ(ReadFileToString(occupied / "inside"), "kept");

  EXPECT_FALSE(files::ReplaceFileAtomically(folder_ / "", "x").has_value());
  EXPECT_EQ(Listing(), std::vector<std::string>{"occupied"});
}

// A full disk, imitated by a file-size limit: the write fails part way, the target keeps its old bytes.
TEST_F(FileTest, WriteThatRunsOutOfSpaceKeepsTheOldContent) {
  const fs::path target = folder_ / "model";
  const std::string old_content(1000, 'o');
  for (const std::string& content : {std::string(10000, 'n'), LargeContent()}) {
    SCOPED_TRACE(content.size());
    ExpectFailedWriteKeeps(target, old_content, content);
  }
}

void FileTest::ExpectFailedWriteKeeps(const fs::path& target, const std::string& old_content,
                                      const std::string& content) {
  Put(target, old_content);

  std::expected<void, std::string> result;
  {
    const test::FileSizeLimit limit(4096);
    result = WriteStringToFile(target, content);
  }

  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("writing failed"), std::string::npos) << result.error();
  EXPECT_EQ(ReadFileToString(target), old_content);
  EXPECT_EQ(Listing(), std::vector<std::string>{"model"});
}

// Writers racing on one file never mix their bytes: the file always holds one writer's whole content.
TEST_F(FileTest, ConcurrentWritersNeverTearTheFile) {
  const fs::path target = folder_ / "shared";
  constexpr int kWriters = 4;
  constexpr int kRounds = 20;
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string content(5000 + 1000 * w, static_cast<char>('a' + w));
      for (int round = 0; round < kRounds; ++round) {
        if (!WriteStringToFile(target, content)) ++failures;
      }
    });
  }
  for (int round = 0; round < kRounds * kWriters; ++round) {
    const std::string seen = ReadFileToString(target);
    if (seen.empty()) continue;  // not written yet
    const size_t w = static_cast<size_t>(seen.front() - 'a');
    ASSERT_LT(w, static_cast<size_t>(kWriters));
    ASSERT_EQ(seen, std::string(5000 + 1000 * w, seen.front()));
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Listing(), std::vector<std::string>{"shared"});
}

// A save through a symbolic link replaces the file the link names and keeps the link, however the link names it.
TEST_F(FileTest, WriteThroughALinkReplacesTheFileItNames) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;
    const char* file;  // the file the write lands in; it holds "old" before unless missing
    bool missing;
  };
  const Case cases[] = {
      {"relative target in another folder", {{"work/plan", "../real/plan"}}, "real/plan", false},
      {"absolute target", {{"work/plan", (folder_ / "real/plan").string()}}, "real/plan", false},
      {"chain, each target relative to its own link's folder",
       {{"work/plan", "../hop/next"}, {"hop/next", "../real/plan"}},
       "real/plan",
       false},
      {"dangling link whose target's folder exists", {{"work/plan", "../real/plan"}}, "real/plan", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    for (const char* sub : {"work", "hop", "real"}) fs::create_directories(folder_ / sub);
    MakeLinks(c.links);
    if (!c.missing) Put(folder_ / c.file, "old");

    ASSERT_TRUE(files::ReplaceFileAtomically(folder_ / "work/plan", "new").has_value());
    EXPECT_EQ(ReadFileToString(folder_ / c.file), "new");
    ExpectLinksKept(c.links);
    std::vector<std::string> expected = {"hop", "real", "real/plan", "work", "work/plan"};
    if (c.links.size() > 1) expected.insert(expected.begin() + 1, "hop/next");
    EXPECT_EQ(Tree(), expected);
  }
}

// A link the write cannot follow to a file, or whose file's folder is missing, fails with the reason and changes
// nothing. Linux follows at most 40 links in one lookup, and so does the write.
TEST_F(FileTest, WriteThroughALinkThatLeadsNowhereChangesNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;
    files::ReplaceStep step;
    int error;
  };
  std::vector<std::pair<std::string, std::string>> too_long;
  for (int i = 0; i < 41; ++i) too_long.emplace_back("l" + std::to_string(i), "l" + std::to_string(i + 1));
  const Case cases[] = {
      {"dangling into a missing folder", {{"plan", "missing/plan"}}, files::ReplaceStep::kCreateTemporary, ENOENT},
      {"a loop", {{"plan", "loop"}, {"loop", "plan"}}, files::ReplaceStep::kFollowLinks, ELOOP},
      {"a chain of 41 links", too_long, files::ReplaceStep::kFollowLinks, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    MakeLinks(c.links);
    Put(folder_ / "l41", "old");  // what the longest chain would reach
    const fs::path path = folder_ / c.links.front().first;
    const auto written = files::ReplaceFileAtomically(path, "new");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().step, c.step);
    EXPECT_EQ(written.error().error, c.error);
    EXPECT_TRUE(written.error().KeptOldContent());
    ExpectLinksKept(c.links);
    EXPECT_EQ(ReadFileToString(folder_ / "l41"), "old");
    EXPECT_EQ(Listing().size(), c.links.size() + 1);
  }

  // One link fewer is within the bound.
  fs::remove(folder_ / "l0");
  ASSERT_TRUE(files::ReplaceFileAtomically(folder_ / "l1", "new").has_value());
  EXPECT_EQ(ReadFileToString(folder_ / "l41"), "new");
}

// A link in a folder the user may write to, naming a file in one they may not: the write fails there instead of
// replacing the link with a file of its own.
TEST_F(FileTest, WriteThroughALinkIntoAReadOnlyFolderFailsAndKeepsBoth) {
  fs::create_directories(folder_ / "locked");
  Put(folder_ / "locked/plan", "old");
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_symlink("locked/plan", folder_ / "plan");
  EXPECT_EXIT(
      {
        test::EnforceFilePermissions();
        const auto written = files::ReplaceFileAtomically(folder_ / "plan", "new");
        std::fputs(written ? "written" : written.error().Message().c_str(), stderr);
        ::_exit(written ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "locked/plan': creating a temporary file failed \\(Permission denied\\)");
  fs::permissions(folder_ / "locked", fs::perms::owner_all);
  ExpectLinksKept({{"plan", "locked/plan"}});
  EXPECT_EQ(ReadFileToString(folder_ / "locked/plan"), "old");
  EXPECT_EQ(Tree(), (std::vector<std::string>{"locked", "locked/plan", "plan"}));
}

// Each step that can fail once the temporary file exists, made to fail: the message names the file and the system's
// reason, and says whether the new content is in place.
TEST_F(FileTest, AFailedStepIsReportedWithItsReason) {
  const auto [full_disk, failing_flush, failing_folder_flush] = test::MakeInjectedFileFailures();
  struct Case {
    const char* name;
    files::FileCalls calls;
    files::ReplaceStep step;
    std::string message;  // after the quoted path
    const char* content;  // of the file afterwards
  };
  const Case cases[] = {
      {"write", full_disk, files::ReplaceStep::kWrite, ": writing failed (No space left on device)", "old"},
      {"flush", failing_flush, files::ReplaceStep::kFlush, ": flushing to disk failed (Input/output error)", "old"},
      {"folder flush", failing_folder_flush, files::ReplaceStep::kFlushFolder,
       " was written, but flushing its folder to disk failed (Input/output error), so the new content may not "
       "survive a crash",
       "new"},
  };
  const fs::path target = folder_ / "model";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(target, "old");
    const auto written = files::ReplaceFileAtomically(target, "new", c.calls);
    ASSERT_FALSE(written.has_value());
    const files::ReplaceFailure& failure = written.error();
    EXPECT_EQ(failure.step, c.step);
    EXPECT_EQ(failure.path, target);
    const bool kept = std::string_view(c.content) == "old";
    EXPECT_EQ(failure.KeptOldContent(), kept);
    EXPECT_EQ(failure.Message(), (kept ? "Could not write '" : "'") + target.string() + "'" + c.message);
    EXPECT_EQ(ReadFileToString(target), c.content);
    EXPECT_EQ(Listing(), std::vector<std::string>{"model"});
  }
}

// The check runs while the temporary file is being written, before the rename: a refusal leaves the old content and
// no temporary file, an acceptance replaces the file as an unchecked write does.
TEST_F(FileTest, ACheckedWriteReplacesOnlyWhatItsCheckAccepts) {
  const fs::path target = folder_ / "model";
  for (const std::string& content : {std::string("new"), LargeContent()}) {
    for (const bool accept : {true, false}) {
      SCOPED_TRACE(testing::Message() << content.size() << (accept ? " accepted" : " refused"));
      Put(target, "old");
      std::vector<std::string> listing_while_checking;
      std::string content_while_checking;
      const auto written = files::ReplaceFileAtomicallyIfAccepted(target, content, [&] {
        listing_while_checking = Listing();
        content_while_checking = ReadFileToString(target);
        return accept;
      });
      EXPECT_EQ(listing_while_checking.size(), 2u);
      EXPECT_EQ(content_while_checking, "old");
      EXPECT_EQ(written.has_value(), accept);
      if (!accept) {
        EXPECT_EQ(written.error().step, files::ReplaceStep::kCheck);
        EXPECT_TRUE(written.error().KeptOldContent());
      }
      EXPECT_EQ(ReadFileToString(target), accept ? content : "old");
      EXPECT_EQ(Listing(), std::vector<std::string>{"model"});
    }
  }
}

}  // namespace
