// Listing a plugin folder as package files within the package limits, and the package digest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/host/PackageFiles.h"

namespace plugins {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own under the system's temporary directory and deletes it
// afterwards.
class PackageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes that run at the same time out of each
    // other's folders.
    folder_ = fs::temp_directory_path() / ("quarvel-package-files-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left under the same name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // An output stream doesn't create folders, so the parents are made first. The temporary stream
  // closes at the end of its statement, so the bytes are in the file before the test goes on.
  void Put(const fs::path& relative, std::string_view bytes) {
    fs::create_directories((folder_ / relative).parent_path());
    std::ofstream(folder_ / relative, std::ios::binary) << bytes;
  }

  fs::path folder_;
};

// One matching component at any depth is enough. It matches by a leading dot or by being exactly
// "__MACOSX", so "__macosx" and "a." are kept.
TEST(PackagePaths, IgnoresHiddenAndMacOsComponents) {
  for (const char* path : {".git", ".git/config", "a/.DS_Store", ".quarvel-install", "__MACOSX/a.js", "a/__MACOSX"}) {
    EXPECT_TRUE(IsIgnoredPackagePath(path)) << path;
  }
  for (const char* path : {"a.js", "lib/b.js", "__macosx/a.js", "a./b", "a/b.c"}) {
    EXPECT_FALSE(IsIgnoredPackagePath(path)) << path;
  }
  // The backslash is part of a file name on POSIX systems, yet it becomes a separator in the
  // package path.
  EXPECT_EQ(ToPackagePath(fs::path("a") / "b\\c.js"), "a/b/c.js");
}

TEST_F(PackageFilesTest, ListsSortedFilesWithoutIgnoredOnesAndDigestsThem) {
  Put("plugin.json", "{}");
  Put("lib/b.js", "");
  Put("a.js", "x");
  const auto plain = ListPackageFiles(folder_);
  ASSERT_TRUE(plain) << plain.error();
  // The files were put in another order, so this checks the sorting by path. An empty file is
  // listed too.
  EXPECT_EQ(*plain, (std::vector<PackageFile>{{"a.js", "x"}, {"lib/b.js", ""}, {"plugin.json", "{}"}}));
  // A fixed value: a change to how paths and contents go into the digest fails here, even if the
  // digest still agrees with itself.
  EXPECT_EQ(ComputePackageDigest(*plain), "bdc753133e300d2f404ff964a340fe7c2fff2ee5a9d54ca435a0b6651b9f5e23");
  EXPECT_EQ(ComputePackageDigest({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

  Put(".git/objects/x", "git");
  Put(".DS_Store", "mac");
  Put(".quarvel-install", "record");
  Put("lib/__MACOSX/side", "mac");
  const auto with_hidden = ListPackageFiles(folder_);
  ASSERT_TRUE(with_hidden);
  // The four added files are all ignored, so hidden files can come and go without changing a
  // package's digest.
  EXPECT_EQ(ComputePackageDigest(*with_hidden), ComputePackageDigest(*plain));
}

TEST_F(PackageFilesTest, RefusesLinksAndSpecialFiles) {
  Put("plugin.json", "{}");
  // The link's target lies inside the folder and is a listed file itself; being a link is enough
  // to be refused.
  fs::create_symlink(folder_ / "plugin.json", folder_ / "inside.json");
  const auto linked = ListPackageFiles(folder_);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error(), "The plugin's 'inside.json' is a link or special file, which plugins can't hold");
  // Each offending entry is removed before the next is made, so that the next error can only be
  // about the new one.
  fs::remove(folder_ / "inside.json");
  fs::create_directory_symlink("/tmp", folder_ / "out");
  EXPECT_EQ(ListPackageFiles(folder_).error(),
            "The plugin's 'out' is a link or special file, which plugins can't hold");
  fs::remove(folder_ / "out");
  // Opening a pipe to read it blocks until something writes to it, so the listing has to refuse it
  // by its type before trying to read.
  ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(ListPackageFiles(folder_).error(),
            "The plugin's 'pipe' is a link or special file, which plugins can't hold");
  EXPECT_EQ(ListPackageFiles(folder_ / "missing").error(),
            "Could not read the folder " + (folder_ / "missing").string());
}

TEST_F(PackageFilesTest, HoldsAtMostTheFileLimit) {
  // Fills the folder exactly to the limit, which is still accepted; one more file is then refused.
  for (size_t i = 0; i < kMaxPackageFiles; ++i) Put(fs::path("f") / std::to_string(i), "");
  const auto full = ListPackageFiles(folder_);
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->size(), kMaxPackageFiles);
  Put("one-more", "");
  EXPECT_EQ(ListPackageFiles(folder_).error(), "A plugin can't hold more than 4096 files");
}

TEST_F(PackageFilesTest, ReadsFilesWithinTheByteBudget) {
  Put("a.bin", "12345");
  // The budget is inclusive: five bytes fit a budget of 5 and not one of 4. The error names the
  // limit for the whole package, not the budget passed in.
  EXPECT_EQ(ReadPackageFile(folder_ / "a.bin", 5), "12345");
  EXPECT_EQ(ReadPackageFile(folder_ / "a.bin", 4).error(), "A plugin's files can't be larger than 256 MB together");
  EXPECT_EQ(ReadPackageFile(folder_ / "none", 5).error(), "Could not read " + (folder_ / "none").string());
  fs::create_directory(folder_ / "dir");
  EXPECT_FALSE(ReadPackageFile(folder_ / "dir", 5));
}

}  // namespace
}  // namespace plugins
