// Scanning folders of tiny fonts the tests write, the font folders from the environment or fontconfig, and the
// installed list without the built-in faces.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "foundation/fonts/InstalledFonts.h"
#include "support/FontFolder.h"
#include "support/TinyFont.h"

namespace fonts::test {
namespace {

namespace fs = std::filesystem;

ByteList Face(const std::string& family, const std::string& style = "Regular") {
  return BuildFace(TrueTypeTables({TriangleGlyph()}, family, style));
}

// Reduces a scan to its labels in the order found, so one comparison checks which faces were
// listed and how they were sorted.
std::vector<std::string> Labels(const std::vector<InstalledFont>& faces) {
  std::vector<std::string> labels;
  for (const InstalledFont& face : faces) labels.push_back(face.label);
  return labels;
}

std::vector<InstalledFont> Scan(const fs::path& directory) {
  const std::vector<fs::path> directories{directory};
  return ScanFontFiles(directories);
}

// Matching ignores case but needs the whole extension, so "e.ttf2" is out. ".ttf" is a bare file
// name to std::filesystem, with an empty extension.
TEST(FontScanTest, ExtensionsDecide) {
  const FontFolder folder;
  const struct {
    const char* name;
    bool listed;
  } cases[] = {{"a.TTF", true},   {"b.Otc", true},  {"sub/c.otf", true}, {"d.ttc", true}, {"e.ttf2", false},
               {"f.woff", false}, {"g.fon", false}, {".ttf", false},     {"h", false}};
  // The file name goes into the family, so a wrong label in the result points at the file that
  // caused it. All nine files hold a valid face, which leaves the name as the one reason to skip
  // any.
  for (const auto& [name, listed] : cases) folder.Write(name, Face(std::string("Family ") + name));
  std::vector<std::string> expected;
  for (const auto& [name, listed] : cases) {
    if (listed) expected.push_back(std::string("Family ") + name + " Regular");
  }
  // The table lists "sub/c.otf" before "d.ttc", while the scan orders by label without regard to
  // case, so "Family d.ttc" has to come first.
  std::ranges::sort(expected, {}, [](const std::string& label) {
    std::string lower;
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (const char c : label) lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  });
  const auto faces = Scan(folder.root());
  EXPECT_EQ(Labels(faces), expected);
  ASSERT_FALSE(faces.empty());
  EXPECT_EQ(faces.front().id, "system/Family a.TTF/Regular");
  EXPECT_EQ(faces.front().path, folder.root() / "a.TTF");
}

// The real file lies outside the scanned "fonts" folder, which holds just a link to the file and a
// link to its folder. The first expectation is the decisive one: in the second scan a followed
// link would repeat the same id and be dropped anyway.
TEST(FontScanTest, SymbolicLinksAreNotFollowed) {
  const FontFolder folder;
  const fs::path target = folder.Write("elsewhere/real.ttf", Face("Linked"));
  fs::create_directories(folder.root() / "fonts");
  fs::create_symlink(target, folder.root() / "fonts" / "link.ttf");
  fs::create_directory_symlink(folder.root() / "elsewhere", folder.root() / "fonts" / "linked-folder");
  EXPECT_TRUE(Scan(folder.root() / "fonts").empty());
  EXPECT_EQ(Labels(Scan(folder.root())), std::vector<std::string>{"Linked Regular"});
}

TEST(FontScanTest, CollectionsAndDamagedFaces) {
  const FontFolder folder;
  ByteList zero = BuildCollection({TrueTypeTables({TriangleGlyph()}, "Zero")});
  // Offset 8 of a collection header is the face count. The face itself stays in the file, but no
  // entry leads to it.
  SetU32(zero, 8, 0);
  folder.Write("zero.ttc", zero);
  ByteList many = BuildCollection({TrueTypeTables({TriangleGlyph()}, "Many")});
  SetU32(many, 8, 257);
  // 257 offsets take 1028 bytes, and the file grows by that much. The offset array then fits, so
  // the file is refused for its count and not for running past the end.
  many.resize(many.size() + 4 * 257, 0);
  folder.Write("many.ttc", many);
  std::vector<FontTable> damaged = TrueTypeTables({TriangleGlyph()}, "Second");
  damaged[0].data.clear();
  ByteList three = BuildCollection(
      {TrueTypeTables({TriangleGlyph()}, "First"), damaged, TrueTypeTables({TriangleGlyph()}, "Third")});
  // The second face's version is not one of a font.
  const uint32_t second = uint32_t(three[16]) << 24 | uint32_t(three[17]) << 16 | uint32_t(three[18]) << 8 | three[19];
  SetU32(three, second, 0x12345678);
  folder.Write("three.ttc", three);
  const auto faces = Scan(folder.root());
  ASSERT_EQ(Labels(faces), (std::vector<std::string>{"First Regular", "Third Regular"}));
  EXPECT_EQ(faces[0].faceIndex, 0);
  // The third face keeps its place in the collection, 2, although the second was skipped. An index
  // counted over listed faces would open the wrong face.
  EXPECT_EQ(faces[1].faceIndex, 2);
}

TEST(FontScanTest, FacesNeedTheirTablesAndAFamily) {
  const FontFolder folder;
  // Builds the usual tables without the given tags, so a case differs from a valid face just by
  // what it lacks.
  const auto without = [](const std::string& family, std::initializer_list<std::string> tags) {
    std::vector<FontTable> tables = TrueTypeTables({TriangleGlyph()}, family);
    for (const std::string& tag : tags) std::erase_if(tables, [&tag](const FontTable& t) { return t.tag == tag; });
    return tables;
  };
  folder.Write("a.ttf", BuildFace(without("No Loca", {"loca"})));
  // Without glyf and loca, the CFF table has to count as the outlines by itself.
  std::vector<FontTable> cff = without("Cff Only", {"glyf", "loca"});
  cff.push_back(FontTable{"CFF ", {1, 0, 4, 1}});
  folder.Write("b.otf", BuildFace(cff, 0x4F54544F));
  // A missing maxp does not keep a face off the list: the scan asks for less than ValidateFace,
  // which refuses a maxp that is too short.
  folder.Write("c.ttf", BuildFace(without("No Maxp", {"maxp"})));
  // A family name that starts with a dot is left out of the list.
  folder.Write("d.ttf", Face(".Hidden"));
  folder.Write("e.ttf", BuildFace(without("No Name", {"name"})));
  folder.Write("f.ttf", BuildFace(TrueTypeTables({TriangleGlyph()}, "Apple"), 0x74727565));
  folder.Write("g.ttf", BuildFace(TrueTypeTables({TriangleGlyph()}, "Odd Version"), 0x00020000));
  ByteList past_end = Face("Past End");
  // Skips the 12-byte header and seven 16-byte records to reach the eighth, where the length is at
  // byte 12: offset 136. One mebibyte is far more than the file holds.
  SetU32(past_end, 12 + 16 * 7 + 12, 1 << 20);  // the name record's length
  folder.Write("h.ttf", past_end);
  // One byte less than the header of a font file.
  folder.Write("i.ttf", ByteList(11, 0));
  EXPECT_EQ(Labels(Scan(folder.root())),
            (std::vector<std::string>{"Apple Regular", "Cff Only Regular", "No Maxp Regular"}));
}

// Both "Same" files give one id, and the copy under "a" wins although "b" was written first, so
// the result does not hang on creation order. "beta" and "Beta" tie when case is ignored but have
// different ids, so both stay.
TEST(FontScanTest, SortedByLabelWithoutRepeatedIds) {
  const FontFolder folder;
  folder.Write("b/same.ttf", Face("Same"));
  folder.Write("a/same.ttf", Face("Same"));
  folder.Write("c.ttf", Face("beta"));
  folder.Write("d.ttf", Face("Beta"));
  folder.Write("e.ttf", Face("Alpha", "Regular Italic"));
  folder.Write("f.ttf", Face("Alpha"));
  folder.Write("g.ttf", Face("Alpha", "Bold"));
  const auto faces = Scan(folder.root());
  EXPECT_EQ(Labels(faces), (std::vector<std::string>{"Alpha Bold", "Alpha Regular", "Alpha Regular Italic",
                                                     "beta Regular", "Beta Regular", "Same Regular"}));
  EXPECT_EQ(faces.back().path, folder.root() / "a" / "same.ttf");
  EXPECT_TRUE(Scan(folder.root() / "missing").empty());
}

// The destructor clears the variable even after a failed assertion, so no value leaks into later
// tests of the same process.
class FontDirsEnvironment : public ::testing::Test {
 protected:
  ~FontDirsEnvironment() override { unsetenv("QUARVEL_FONT_DIRS"); }
};

// Values are split at semicolons and empty pieces dropped, so ";;/a;" gives one folder. Spaces are
// kept as part of the path.
TEST_F(FontDirsEnvironment, VariableReplacesTheSystemFolders) {
  const struct {
    const char* value;
    std::vector<fs::path> directories;
  } cases[] = {{"/a;/b", {"/a", "/b"}}, {";", {}}, {";;/a;", {"/a"}}, {" /a", {" /a"}}};
  for (const auto& [value, directories] : cases) {
    setenv("QUARVEL_FONT_DIRS", value, 1);
    EXPECT_EQ(FontDirectories(), directories) << value;
  }
}

TEST_F(FontDirsEnvironment, FontconfigFoldersReachTheInstalledDejaVu) {
  setenv("QUARVEL_FONT_DIRS", "", 1);
  const std::vector<fs::path> directories = FontDirectories();
  EXPECT_FALSE(directories.empty());
  const auto faces = ScanFontFiles(directories);
  // Needs DejaVu Sans on the machine. The face count in the message tells an empty scan from one
  // that missed this font.
  EXPECT_TRUE(
      std::ranges::any_of(faces, [](const InstalledFont& face) { return face.id == "system/DejaVu Sans/Book"; }))
      << faces.size() << " faces";
}

TEST_F(FontDirsEnvironment, BuiltInFacesAreNotListedTwice) {
  const FontFolder folder;
  folder.Write("serif.ttf", Face("Source Serif 4"));
  folder.Write("serif-bold.ttf", Face("Source Serif 4", "Bold"));
  folder.Write("other.ttf", Face("Other"));
  // Points the loader at the test's folder, so fonts installed on the machine cannot add to the
  // expected list.
  setenv("QUARVEL_FONT_DIRS", folder.root().c_str(), 1);
  // Built-in faces are matched by family and style together: the regular Source Serif 4 is
  // dropped, its bold stays.
  EXPECT_EQ(Labels(LoadInstalledFonts()), (std::vector<std::string>{"Other Regular", "Source Serif 4 Bold"}));
}

}  // namespace
}  // namespace fonts::test
