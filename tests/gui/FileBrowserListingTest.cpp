/*
 * Builds a small folder tree on disk for each listing test and checks how it is read, sorted,
 * filtered and extended with new folders. ReadFolder turns the tree into entries, ListEntries
 * answers with indices into them in display order, and Names maps those back to texts, so indices
 * and entries must come from the same read. The remaining tests check path texts and icons without
 * the fixture.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "files/detail/FileIcons.h"
#include "files/detail/FolderListing.h"
#include "files/detail/NewFolder.h"
#include "files/detail/PathText.h"

namespace gui::detail {
namespace {

// Not valid UTF-8: a lone continuation byte and a truncated sequence.
const std::string kBrokenName = "bad\x80name\xE2\x82.png";

class FileBrowserListing : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) / "FileBrowserListing";
    // A run that broke off skips TearDown, and its leftovers, such as "Renders 2", would change
    // the listings.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Models");
    std::filesystem::create_directories(root_ / "archive 2");
    std::filesystem::create_directories(root_ / "archive 10");
    std::filesystem::create_directories(root_ / ".cache");
    // Byte order would put "Scan2" before "notes" and "scan10" before "scan9", so these names tell
    // a natural sort from a plain one.
    for (const char* name : {"scan10.png", "scan9.PNG", "Scan2.jpg", "notes.txt", ".hidden.png", "scan009b.png"}) {
      std::ofstream(root_ / name) << name;
    }
    std::ofstream(root_ / kBrokenName) << "broken";
    std::filesystem::create_directory_symlink(root_ / "Models", root_ / "models link");
    // The target "gone" is never made, so the link leads nowhere, yet it must still be listed, as
    // a file.
    std::filesystem::create_symlink(root_ / "gone", root_ / "dangling.png");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::vector<std::string> Names(const std::vector<FolderEntry>& entries, const std::vector<size_t>& listed) {
    std::vector<std::string> names;
    for (size_t index : listed) names.push_back(entries[index].name);
    return names;
  }

  std::filesystem::path root_;
};

TEST_F(FileBrowserListing, FoldersComeFirstAndNamesSortNaturally) {
  const std::vector<FolderEntry> entries = ReadFolder(root_);
  // Each byte that starts no well-formed sequence shows as U+FFFD.
  const std::string shown_broken = "bad\xEF\xBF\xBDname\xEF\xBF\xBD\xEF\xBF\xBD.png";
  // Digit runs compare by value, so 9 and 009 tie and the next character decides: "." comes before
  // "b", and 10 follows both.
  EXPECT_EQ(Names(entries, ListEntries(entries, nullptr, "", SortColumn::kName, false)),
            (std::vector<std::string>{"archive 2", "archive 10", "Models", "models link", shown_broken, "dangling.png",
                                      "notes.txt", "Scan2.jpg", "scan9.PNG", "scan009b.png", "scan10.png"}));
  // Descending order turns round the names within the folders but leaves folders ahead of files;
  // otherwise "scan10.png" would lead.
  EXPECT_EQ(Names(entries, ListEntries(entries, nullptr, "", SortColumn::kName, true)).front(), "models link");
}

TEST_F(FileBrowserListing, FilterAndSearchPickFilesButKeepFolders) {
  const std::vector<FolderEntry> entries = ReadFolder(root_);
  const FilterGroup images{"Images", {".png", ".jpg"}};
  // The search reaches folders too: none of the four holds "scan", so only files are left, while
  // "dangling.png" passes the filter but not the search.
  EXPECT_EQ(Names(entries, ListEntries(entries, &images, "scan", SortColumn::kName, false)),
            (std::vector<std::string>{"Scan2.jpg", "scan9.PNG", "scan009b.png", "scan10.png"}));
  EXPECT_EQ(Names(entries, ListEntries(entries, &images, "ARCH", SortColumn::kName, false)),
            (std::vector<std::string>{"archive 2", "archive 10"}));
  const FilterGroup text{"Text", {".txt"}};
  EXPECT_EQ(Names(entries, ListEntries(entries, &text, "", SortColumn::kName, false)),
            (std::vector<std::string>{"archive 2", "archive 10", "Models", "models link", "notes.txt"}));
}

TEST_F(FileBrowserListing, EntriesKeepTheirNamesOnDiskAndDescribeThemselves) {
  const std::vector<FolderEntry> entries = ReadFolder(root_);
  // Looks entries up by their bytes on disk, since the shown name has U+FFFD in place of the
  // broken ones.
  const auto find = [&entries](std::string_view name) {
    return std::ranges::find_if(entries, [name](const FolderEntry& entry) { return entry.fileName == name; });
  };
  const auto broken = find(kBrokenName);
  ASSERT_NE(broken, entries.end());
  EXPECT_EQ(broken->name, PathText(kBrokenName));
  EXPECT_EQ(broken->extension, ".png");
  EXPECT_EQ(broken->size, 6u);
  EXPECT_EQ(broken->modified.size(), 16u) << broken->modified;

  EXPECT_TRUE(find("models link")->isFolder);
  EXPECT_FALSE(find("dangling.png")->isFolder);
  EXPECT_EQ(find("notes.txt")->extension, ".txt");
  EXPECT_EQ(find(".hidden.png"), entries.end());
  EXPECT_EQ(find(".cache"), entries.end());

  // A missing path and a path to a file both read as an empty folder, not as an error.
  EXPECT_TRUE(ReadFolder(root_ / "missing").empty());
  EXPECT_TRUE(ReadFolder(root_ / "notes.txt").empty());
}

TEST_F(FileBrowserListing, NewFoldersNeedASingleFreeName) {
  const auto created = CreateNewFolder(root_, "Renders 2");
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, root_ / "Renders 2");
  EXPECT_TRUE(std::filesystem::is_directory(*created));

  // Joining a path with "/tmp" gives "/tmp" itself, so an unchecked absolute name would leave
  // root_.
  for (const char* name : {"a/b", ".", "..", "/tmp"}) {
    EXPECT_EQ(CreateNewFolder(root_, name), std::unexpected("Folder names cannot contain slashes.")) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "a"));
  EXPECT_EQ(CreateNewFolder(root_, "Models"), std::unexpected("A folder with that name already exists."));
  // A file in the way gets the system's own message, unlike a folder, which has a fixed text.
  const auto over_file = CreateNewFolder(root_, "notes.txt");
  ASSERT_FALSE(over_file);
  EXPECT_EQ(over_file.error(), std::make_error_code(std::errc::file_exists).message());
}

TEST(FileBrowserPaths, FolderTextsCompareWithoutTrailingSeparators) {
  EXPECT_EQ(NormalizeFolderText("/home/ann/"), "/home/ann");
  EXPECT_EQ(NormalizeFolderText("/"), "/");
  EXPECT_TRUE(SameFolder("/home/ann/", "/home//ann"));
  EXPECT_FALSE(SameFolder("/home/ann", "/home/Ann"));
  EXPECT_TRUE(HasParentFolder("/home"));
  EXPECT_FALSE(HasParentFolder("/"));
  EXPECT_EQ(PathText(std::string("a\xFF")), "a\xEF\xBF\xBD");
}

TEST(FileBrowserIcons, ExtensionsPickTheirIconInAnyCase) {
  struct Case {
    const char* extension;
    const char* icon;
  };
  // ".bmp" and the empty extension have no icon of their own and get the plain file icon.
  for (const Case& c : {Case{".js", icons::kScript}, Case{".MJS", icons::kScript}, Case{".ts", icons::kScript},
                        Case{".skp", icons::kModel}, Case{".QRVL", icons::kModel}, Case{".png", icons::kImage},
                        Case{".JPeg", icons::kImage}, Case{".bmp", icons::kFile}, Case{"", icons::kFile}}) {
    EXPECT_STREQ(FileIconForExtension(c.extension), c.icon) << c.extension;
  }
}

}  // namespace
}  // namespace gui::detail
