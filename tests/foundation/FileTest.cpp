// Tests of the whole-file helpers and the atomic file replacement they write through.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/AtomicFile.h"
#include "foundation/files/WholeFile.h"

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

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = WriteStringToFile(target, content);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, saved_handler);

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

}  // namespace
