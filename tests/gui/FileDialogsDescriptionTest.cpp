/*
 * Checks the data behind the file dialogs without drawing one: what each kind of dialog is called
 * and filters, how filter texts are parsed and matched, which folder a dialog starts in, and how
 * its remembered state is stored. A filter travels as text such as "Models{.qrvl,.skp}", and
 * ParseFileFilter splits it into the groups that matching and extension swapping work on. The
 * folder tests build a tree of their own, and one also replaces environment variables while it
 * runs. Remembered state comes in line by line through ReadDialogMemoryLine and goes out as one
 * entry through WriteDialogMemory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "files/detail/DialogMemory.h"
#include "files/detail/FileFilter.h"
#include "gui/FileDialogDescription.h"
#include "gui/FilePlaces.h"

namespace gui {
namespace {

TEST(FileDialogsDescription, KindsGiveTheirTitleFilterButtonExtensionAndOverwriteRule) {
  struct Case {
    FileDialogKind kind;
    const char* title;
    const char* filter;
    const char* confirm;
    std::optional<std::string> extension;
    bool overwrite;
  };
  // An empty optional means the kind has no default extension to add. The last row casts a number
  // to a kind without a description of its own and expects the fallback.
  const Case cases[] = {
      {FileDialogKind::kOpenModel,
       "Open model",
       "Models{.qrvl,.skp},Quarvel project{.qrvl},SketchUp model{.skp}",
       "Open",
       {},
       false},
      {FileDialogKind::kSaveProject, "Save project as", "Quarvel project{.qrvl}", "Save", ".qrvl", false},
      {FileDialogKind::kExportImage, "Export image", "PNG image{.png},JPEG image{.jpg,.jpeg}", "Export", ".png", true},
      {FileDialogKind::kExportAnimation, "Export animation", "GIF animation{.gif}", "Export", ".gif", true},
      {FileDialogKind::kExportGltf, "Export glTF", "glTF binary{.glb},glTF embedded{.gltf}", "Export", ".glb", true},
      {FileDialogKind::kChooseTexture, "Choose image texture", "Images{.png,.jpg,.jpeg,.bmp}", "Open", {}, false},
      {FileDialogKind::kSaveScript, "Save script as", "JavaScript{.js,.mjs}", "Save", ".js", true},
      {FileDialogKind::kPluginSave, "Pick", "All files{.*}", "Save", {}, true},
      {FileDialogKind::kInstallPlugin,
       "Install plugin",
       "Plugin archive or plugin.json{.zip,.json}",
       "Open",
       {},
       false},
      {static_cast<FileDialogKind>(40), "Select file", ".*", "OK", {}, false},
  };
  for (const Case& c : cases) {
    // Each row passes the title "Pick", but only kPluginSave shows it; the others keep their fixed
    // titles.
    const FileDialogDescription description = DescribeFileDialog({.kind = c.kind, .title = "Pick"});
    EXPECT_EQ(description.title, c.title);
    EXPECT_EQ(description.filter, c.filter) << c.title;
    EXPECT_EQ(description.confirmLabel, c.confirm) << c.title;
    EXPECT_EQ(description.defaultExtension, c.extension) << c.title;
    EXPECT_EQ(description.confirmOverwrite, c.overwrite) << c.title;
  }
}

TEST(FileDialogsDescription, RequestedFiltersAndSuggestedJpegNamesChooseTheFilter) {
  EXPECT_EQ(
      DescribeFileDialog({.kind = FileDialogKind::kImportModel, .title = "Import model", .filter = "STL{.stl}"}).filter,
      "STL{.stl}");
  // The group listed first is the one selected when the dialog opens, so a suggested JPEG name
  // moves the JPEG group to the front.
  EXPECT_EQ(DescribeFileDialog({.kind = FileDialogKind::kExportImage, .defaultName = "Untitled.JPEG"}).filter,
            "JPEG image{.jpg,.jpeg},PNG image{.png}");
  EXPECT_EQ(DescribeFileDialog({.kind = FileDialogKind::kExportImage, .defaultName = "shot.jpg"}).filter,
            "JPEG image{.jpg,.jpeg},PNG image{.png}");
  EXPECT_EQ(DescribeFileDialog({.kind = FileDialogKind::kExportImage, .defaultName = "shot.jpg.png"}).filter,
            "PNG image{.png},JPEG image{.jpg,.jpeg}");
}

TEST(FileDialogsDescription, FiltersSplitIntoLabelledGroups) {
  // Commas inside braces part extensions, commas outside part groups; ".*" without braces becomes
  // a group labelled by its own text.
  const auto groups = detail::ParseFileFilter("Models{.qrvl,.skp},Quarvel project{.qrvl},.*");
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].label, "Models");
  EXPECT_EQ(groups[0].extensions, (std::vector<std::string>{".qrvl", ".skp"}));
  EXPECT_EQ(groups[1].label, "Quarvel project");
  EXPECT_EQ(groups[2].label, ".*");
  EXPECT_TRUE(detail::FilterGroupMatches(groups[0], "House.SKP"));
  EXPECT_FALSE(detail::FilterGroupMatches(groups[0], "house.skp.bak"));
  // A leading dot starts a hidden name, not an extension, so ".skp" has none to match.
  EXPECT_FALSE(detail::FilterGroupMatches(groups[0], ".skp"));
  EXPECT_TRUE(detail::FilterGroupMatches(groups[2], "README"));
}

TEST(FileDialogsDescription, PickingAFilterSwapsAKnownExtensionOfTheName) {
  const auto filters = detail::ParseFileFilter("PNG image{.png},JPEG image{.jpg,.jpeg},Any{.*}");
  struct Case {
    const char* name;
    size_t picked;
    std::optional<std::string> swapped;
  };
  // The picked group's first extension replaces the old one if some group lists the old one, so
  // "render.png" becomes "render.jpg", not "render.jpeg". An empty result leaves the name alone:
  // ".draft" is in no group, "render" and ".png" have no extension, and ".*" offers none to put
  // in.
  for (const Case& c :
       {Case{"render.png", 1, "render.jpg"}, Case{"render.JPEG", 0, "render.png"}, Case{"a.b.png", 1, "a.b.jpg"},
        Case{"render", 1, {}}, Case{"render.draft", 1, {}}, Case{".png", 1, {}}, Case{"render.png", 2, {}}}) {
    EXPECT_EQ(detail::SwapExtensionForFilter(c.name, filters, filters[c.picked]), c.swapped) << c.name;
  }
}

TEST(FileDialogsDescription, ImageViewModeAppliesOnlyToFiltersOfImages) {
  EXPECT_TRUE(detail::FilterListsOnlyImages("Images{.png,.jpg,.jpeg,.bmp}"));
  EXPECT_TRUE(detail::FilterListsOnlyImages("PNG image{.PNG},JPEG image{.jpg,.jpeg}"));
  // One extension that is no image, such as ".gif" here, turns the whole filter down, and so does
  // a filter without braces or with an empty group.
  EXPECT_FALSE(detail::FilterListsOnlyImages("Images{.png,.gif}"));
  EXPECT_FALSE(detail::FilterListsOnlyImages(".png"));
  EXPECT_FALSE(detail::FilterListsOnlyImages("Nothing{}"));
  EXPECT_FALSE(detail::FilterListsOnlyImages("All files{.*}"));
  EXPECT_TRUE(IsImageExtension(".JpEg"));
  EXPECT_FALSE(IsImageExtension("png"));
  EXPECT_FALSE(IsImageExtension(""));
}

class FileDialogsFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        std::filesystem::path(::testing::TempDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path Folder(const char* name) {
    std::filesystem::create_directories(root_ / name);
    return root_ / name;
  }

  std::filesystem::path root_;
};

TEST_F(FileDialogsFolders, InitialDirectoryIsTheFirstExistingChoice) {
  const std::filesystem::path requested = Folder("requested");
  const std::filesystem::path remembered = Folder("remembered");
  const std::filesystem::path missing = root_ / "missing";
  std::ofstream(root_ / "file.txt") << "x";
  const std::vector<Place> places = {{PlaceKind::kHome, "Home", Folder("home")},
                                     {PlaceKind::kDocuments, "Documents", Folder("documents")}};
  // The order is requested, remembered, Documents, Home and at last "."; a path that is missing or
  // is a file is passed over.
  EXPECT_EQ(detail::ChooseInitialDirectory(requested, remembered, places), requested);
  EXPECT_EQ(detail::ChooseInitialDirectory(missing, remembered, places), remembered);
  // Documents wins over Home although Home comes first in the list.
  EXPECT_EQ(detail::ChooseInitialDirectory(root_ / "file.txt", "", places), root_ / "documents");
  EXPECT_EQ(detail::ChooseInitialDirectory("", missing, {places[0]}), root_ / "home");
  EXPECT_EQ(detail::ChooseInitialDirectory("", "", {}), ".");

  std::filesystem::create_directory_symlink(requested, root_ / "link");
  EXPECT_EQ(detail::ChooseInitialDirectory(root_ / "link", remembered, places), root_ / "link");
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may overwrite the memory getenv points to. An
    // empty optional marks a variable that was not set, so that the destructor removes it rather
    // than leaving it empty.
    saved_.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
    setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    Set(name, "");
    unsetenv(name);
  }
  ~ScopedEnvironment() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  // Holds the name pointers as they are, so names must outlive the object, as string literals do.
  // Values go back in the order they were saved, so set each name once.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(FileDialogsFolders, PlacesComeFromHomeTheEnvironmentAndUserDirs) {
  ScopedEnvironment environment;
  const std::filesystem::path home = Folder("home");
  environment.Set("HOME", home);
  environment.Set("XDG_CONFIG_HOME", Folder("config"));
  // This variable beats the XDG_DOCUMENTS_DIR line of user-dirs.dirs below, so Documents is
  // "papers".
  environment.Set("XDG_DOCUMENTS_DIR", Folder("papers"));
  environment.Unset("XDG_DESKTOP_DIR");
  environment.Unset("XDG_DOWNLOAD_DIR");
  environment.Unset("XDG_PICTURES_DIR");
  std::ofstream(root_ / "config/user-dirs.dirs") << "# written by the desktop\n"
                                                    "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n"
                                                    "XDG_DOCUMENTS_DIR=\"$HOME/NotUsed\"\n";
  // Downloads comes from the file with $HOME filled in; Desktop has no entry anywhere and falls
  // back to the folder of that name under home. Pictures has neither and is left out.
  Folder("home/Incoming");
  Folder("home/Desktop");

  const std::vector<Place> expected = {{PlaceKind::kHome, "Home", home},
                                       {PlaceKind::kDesktop, "Desktop", home / "Desktop"},
                                       {PlaceKind::kDocuments, "Documents", root_ / "papers"},
                                       {PlaceKind::kDownloads, "Downloads", home / "Incoming"}};
  EXPECT_EQ(GetPlaces(), expected);
  EXPECT_EQ(GetDrives(), (std::vector<Place>{{PlaceKind::kDrive, "/", "/"}}));
}

TEST(FileDialogsMemory, LinesReadIntoTheStateAndWriteBackInOrder) {
  detail::DialogMemory memory;
  std::vector<std::filesystem::path> bookmarks;
  for (const char* line : {"Directory=/work/models", "Size=900.5,610", "Bookmark=/a", "Bookmark=/a", "ImageView=List",
                           "FileView=Thumbnails", "Unknown=1", "NoEquals"}) {
    detail::ReadDialogMemoryLine(line, memory, bookmarks);
  }
  EXPECT_EQ(memory.directory, "/work/models");
  EXPECT_FLOAT_EQ(memory.width, 900.5f);
  EXPECT_FLOAT_EQ(memory.height, 610);
  EXPECT_EQ(bookmarks.size(), 2u);
  // The size is written in whole pixels, so 900.5 becomes 900, while memory.width keeps the
  // fraction.
  EXPECT_EQ(detail::WriteDialogMemory(memory, bookmarks),
            "[QuarvelFileDialog][State]\nDirectory=/work/models\nSize=900,610\nBookmark=/a\nBookmark=/a\n"
            "ImageView=List\nFileView=Thumbnails\n\n");

  // A size needs two finite numbers of sensible magnitude, and a view mode a known word; a bad
  // line leaves the earlier value in place.
  for (const char* ignored :
       {"Size=12", "Size=wide,tall", "Size=1e30,600", "Size=inf,600", "Size=900,nan", "ImageView=Grid", "FileView="}) {
    detail::ReadDialogMemoryLine(ignored, memory, bookmarks);
  }
  EXPECT_FLOAT_EQ(memory.width, 900.5f);
  EXPECT_EQ(memory.imageView, ViewMode::kList);
  EXPECT_EQ(memory.fileView, ViewMode::kThumbnails);

  // Empty state writes no directory, size or bookmark lines, only the two view modes with their
  // defaults.
  EXPECT_EQ(detail::WriteDialogMemory({}, {}), "[QuarvelFileDialog][State]\nImageView=Thumbnails\nFileView=List\n\n");
}

// Reads an entry's lines as Dear ImGui hands them over: split at line feeds and carriage returns, header skipped.
void ReadEntry(std::string_view text, detail::DialogMemory& memory, std::vector<std::filesystem::path>& bookmarks) {
  while (!text.empty()) {
    // Without a break find_first_of returns npos, which the min turns into the end of the text;
    // the second min keeps the last line from removing one character too many. "a\nb" gives "a"
    // with end 1, then "b".
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.front() != '[') detail::ReadDialogMemoryLine(line, memory, bookmarks);
  }
}

TEST(FileDialogsMemory, FolderNamesOfAnyBytesReadBackAsThemselves) {
  // Escaping starts only when a folder holds a line break, a tab or invalid UTF-8; then a percent
  // sign is escaped too, so "/50%" with a tab becomes "/50%25%09". Otherwise the percent sign
  // stays plain under the unescaped key.
  const struct {
    const char* name;
    std::string folder;
    const char* written;  // the folder's line
  } kCases[] = {
      {"a line break forging a bookmark", "/a\nBookmark=/b", "EscapedDirectory=/a%0ABookmark=/b\n"},
      {"a carriage return", "/a\rSize=1,1", "EscapedDirectory=/a%0DSize=1,1\n"},
      {"a section header after a break", "/a\n[Window][Debug]", "EscapedDirectory=/a%0A[Window][Debug]\n"},
      {"a percent sign beside a break", "/50%\t", "EscapedDirectory=/50%25%09\n"},
      {"bytes that are not UTF-8", "/\xff\xfe\xc3", "EscapedDirectory=/%FF%FE%C3\n"},
      {"plain UTF-8 with a percent sign", "/Entw\xc3\xbcrfe 100%41", "Directory=/Entw\xc3\xbcrfe 100%41\n"},
      {"spaces at both ends", " /a ", "Directory= /a \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    detail::DialogMemory memory;
    memory.directory = c.folder;
    const std::vector<std::filesystem::path> bookmarks = {"/kept", c.folder};
    const std::string text = detail::WriteDialogMemory(memory, bookmarks);
    EXPECT_NE(text.find(c.written), std::string::npos) << text;

    detail::DialogMemory read;
    std::vector<std::filesystem::path> read_bookmarks;
    ReadEntry(text, read, read_bookmarks);
    // native() compares the bytes; comparing paths goes by their parts and would let some
    // differences pass.
    EXPECT_EQ(read.directory.native(), c.folder);
    ASSERT_EQ(read_bookmarks.size(), 2u);
    EXPECT_EQ(read_bookmarks[0].native(), "/kept");
    EXPECT_EQ(read_bookmarks[1].native(), c.folder);
    // Stays zero unless the "Size=1,1" after the carriage return was read as a line.
    EXPECT_EQ(read.width, 0);
  }

  // An escape that does not read leaves everything as it was; an old file's plain line is never unescaped. A NUL
  // byte names no folder the file calls could reach, so a line escaping one is not read either.
  detail::DialogMemory memory;
  std::vector<std::filesystem::path> bookmarks;
  // Only the first line is taken. The rest have a cut-off or non-hex escape, a key with no escaped
  // form, or a NUL byte.
  for (const char* line :
       {"Directory=/old/100%41", "EscapedDirectory=/a%4", "EscapedDirectory=/a%G0", "EscapedBookmark=%",
        "EscapedSize=1,1", "Escaped=/a", "EscapedDirectory=/a%00b", "EscapedBookmark=/a%00b"}) {
    detail::ReadDialogMemoryLine(line, memory, bookmarks);
  }
  EXPECT_EQ(memory.directory, "/old/100%41");
  EXPECT_TRUE(bookmarks.empty());
  EXPECT_EQ(memory.width, 0);
}

}  // namespace
}  // namespace gui
