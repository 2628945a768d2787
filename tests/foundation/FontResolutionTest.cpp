// Font ids to faces: the built-in faces, labels and lists, the face cache over folders of tiny fonts the tests write,
// and the process's own cache and messages (in a fresh process, because its installed-font list is read once).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/fonts/FontResolution.h"
#include "foundation/fonts/LabelText.h"
#include "support/FontFolder.h"
#include "support/TinyFont.h"

namespace fonts::test {
namespace {

namespace fs = std::filesystem;

// Walks the table directory of the face's file for a tag. The tag must have at least four
// characters, because exactly four are compared.
bool HasTable(const FontFace& face, const char* tag) {
  // The table count is a big-endian 16-bit number, 4 bytes into the font. Offsets count from
  // fontstart, since a font need not begin at the first byte of its data.
  const int tables = (face.info.data[face.info.fontstart + 4] << 8) | face.info.data[face.info.fontstart + 5];
  for (int index = 0; index < tables; ++index) {
    // Directory records of 16 bytes follow a 12-byte header, and each begins with its tag: record
    // 2 is at 12 + 32 = 44.
    if (std::equal(tag, tag + 4, face.info.data + face.info.fontstart + 12 + 16 * index)) return true;
  }
  return false;
}

// The shipped faces are the ones text is built with: TrueType outlines, 1000 units per em, no kern table, and the
// line metrics every layout depends on.
TEST(BuiltInFontsTest, FacesAreTheShippedOnes) {
  const struct {
    const char* id;
    const char* label;
    int ascent, descent, lineGap;
  } cases[] = {{"", "Source Sans 3 Regular", 1000, -326, 0},
               {"source-serif-4", "Source Serif 4 Regular", 1036, -335, 0},
               {"source-code-pro", "Source Code Pro Regular", 984, -273, 0}};
  // Stops the test on a mismatch, because the loop indexes the lists by case number.
  ASSERT_EQ(BuiltInFonts().size(), std::size(cases));
  for (size_t index = 0; index < std::size(cases); ++index) {
    const auto& c = cases[index];
    SCOPED_TRACE(c.label);
    EXPECT_EQ(BuiltInFonts()[index], (FontChoice{c.id, c.label}));
    // The choosable list starts with the built-in faces in the same order; installed ones can only
    // follow.
    EXPECT_EQ(ChoosableFonts()[index], BuiltInFonts()[index]);
    const FontFace* face = LoadFontFace(c.id);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(LoadFontFace(c.id), face) << "loaded once";
    // Built-in faces leave bytes empty, while a face loaded from a file keeps its data there.
    EXPECT_TRUE(face->bytes.empty());
    EXPECT_TRUE(HasTable(*face, "glyf"));
    EXPECT_FALSE(HasTable(*face, "kern"));
    EXPECT_EQ(face->info.kern, 0);
    // The scale is the asked size divided by the units per em, so 1000 / 1000 gives exactly 1.
    EXPECT_EQ(stbtt_ScaleForMappingEmToPixels(&face->info, 1000), 1.0f) << "1000 units per em";
    EXPECT_EQ(face->ascent, c.ascent);
    EXPECT_EQ(face->descent, c.descent);
    EXPECT_EQ(face->lineGap, c.lineGap);
    EXPECT_TRUE(IsListedFont(c.id));
    EXPECT_TRUE(IsFontUsable(c.id));
    EXPECT_EQ(FontLabel(c.id), c.label);
  }
  EXPECT_EQ(LoadFontFace(""), DefaultFontFace());
  EXPECT_NE(LoadFontFace("source-serif-4"), DefaultFontFace());
  // A label is no id.
  EXPECT_EQ(LoadFontFace("Source Serif 4 Regular"), nullptr);
  EXPECT_FALSE(IsListedFont("Source Serif 4 Regular"));
}

// The text holds pairs that fonts commonly kern, such as AV and To. Each glyph must stand at the
// plain sum of the advances before it, so a kerning adjustment would show up as a shifted x.
TEST(BuiltInFontsTest, BuiltInTextIsNotKerned) {
  const FontFace& face = *DefaultFontFace();
  const TextLayout layout = LayOutText("AVATAR To", face);
  double pen = 0;
  for (const GlyphPlacement& placement : layout.glyphs) {
    // Advances are whole font units, so the sums are exact in a double and need no tolerance.
    EXPECT_EQ(placement.x, pen);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, placement.glyph, &advance, &bearing);
    pen += advance;
  }
}

// A system id splits at the first slash after the family, so "system/A/B/C" gives family "A" and
// style "B/C". An empty style still leaves the joining space, as in "Gone ". Ids with no second
// slash, an empty family or a differently cased prefix come back unchanged.
TEST(FontLabelTest, NamesOfIds) {
  const struct {
    const char* id;
    const char* label;
  } cases[] = {
      {"system/Noto Sans/Regular", "Noto Sans Regular"},
      {"system/Arial/Bold Italic", "Arial Bold Italic"},
      {"system/A/B/C", "A B/C"},
      {"system/Noto Sans", "system/Noto Sans"},
      {"system//Regular", "system//Regular"},
      {"system/", "system/"},
      {"system/Gone/", "Gone "},
      {"source-code-pro", "Source Code Pro Regular"},
      {"", "Source Sans 3 Regular"},
      {"Helvetica", "Helvetica"},
      {"System/Noto Sans/Regular", "System/Noto Sans/Regular"},
  };
  for (const auto& [id, label] : cases) EXPECT_EQ(FontLabel(id), label) << id;
}

// A face cache over the fonts of one folder, with a count of how often the list is asked for.
class FontCacheTest : public ::testing::Test {
 protected:
  // The folder is scanned on the first call only, so a test must write its fonts before that;
  // files added later are not in the list.
  FontCache& Cache() {
    if (!cache_) {
      installed_ = ScanFontFiles(std::vector<fs::path>{folder_.root()});
      // The cache gets a view of installed_, not a copy, so the vector must outlive the cache and
      // must not be reassigned while the view is in use.
      cache_.emplace([this] {
        ++listings_;
        return std::span<const InstalledFont>(installed_);
      });
    }
    return *cache_;
  }

  // Members are destroyed in reverse order, so the cache goes before the list its callback reads.
  FontFolder folder_;
  std::vector<InstalledFont> installed_;
  std::optional<FontCache> cache_;
  int listings_ = 0;
};

// Glyph 0 has no character, glyph 1 is A with advance 600 and glyph 2 is B with advance 700. The
// kerning pair moves B back by 80 after A.
FaceSpec Letters(const std::string& family) {
  const Outline square{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}};
  return {
      .glyphs = {{square, 500}, {square, 600, 'A'}, {square, 700, 'B'}}, .kerning = {{1, 2, -80}}, .family = family};
}

TEST_F(FontCacheTest, FailedFacesStayFailedAndLoadedOnesStayLoaded) {
  std::vector<FontTable> tables = TinyFaceTables(Letters("Broken"));
  // A full hhea table has 36 bytes, so 20 leave it cut short.
  TableData(tables, "hhea").resize(20);
  folder_.Write("broken.ttf", BuildFace(tables));
  folder_.Write("good.ttf", BuildTinyFace(Letters("Good")));
  ByteList flat = BuildTinyFace([] {
    FaceSpec spec = Letters("Flat");
    spec.ascent = spec.descent = 0;
    return spec;
  }());
  folder_.Write("flat.ttf", flat);

  // This first load must come before the file is mended, so that the failure is what the cache
  // remembers.
  EXPECT_EQ(Cache().Load("system/Broken/Regular"), nullptr);
  // Mended on disk, it is not read again.
  folder_.Write("broken.ttf", BuildTinyFace(Letters("Broken")));
  EXPECT_EQ(Cache().Load("system/Broken/Regular"), nullptr);
  EXPECT_EQ(Cache().Load("system/Flat/Regular"), nullptr) << "ascent not above descent";

  const FontFace* good = Cache().Load("system/Good/Regular");
  ASSERT_NE(good, nullptr);
  EXPECT_FALSE(good->bytes.empty());
  fs::remove(folder_.root() / "good.ttf");
  // The file is gone, so the same pointer can only come from the cache.
  EXPECT_EQ(Cache().Load("system/Good/Regular"), good);
  EXPECT_EQ(Cache().Load("system/Missing/Regular"), nullptr);
  EXPECT_EQ(Cache().Load("source-code-pro"), Cache().Load("source-code-pro"));
  EXPECT_NE(Cache().Load("source-code-pro"), nullptr);
  EXPECT_EQ(Cache().Load(""), DefaultFontFace());
  // Broken, Flat, Good and Missing each ask once. The repeated loads of Broken and Good and the
  // built-in ids add nothing.
  EXPECT_EQ(listings_, 4) << "the list is asked once per id not yet cached and not built in";
}

// Installed faces kern with their kern table alone: a GPOS table is never read, and a kern table whose pairs do not
// fit is left out.
TEST_F(FontCacheTest, KerningComesFromAUsableKernTable) {
  folder_.Write("kerned.ttf", BuildTinyFace(Letters("Kerned")));
  std::vector<FontTable> withGpos = TinyFaceTables(Letters("Positioned"));
  // After the version come three offsets of 65535, far beyond the ten bytes of the table, so
  // following them would read outside it.
  withGpos.push_back({"GPOS", ByteList{0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}});
  folder_.Write("positioned.ttf", BuildFace(withGpos));
  std::vector<FontTable> shortKern = TinyFaceTables(Letters("Short"));
  // A format 0 kern table with one pair needs 24 bytes: 4 of header, 14 of subtable header and 6
  // for the pair. At 20 the pair is cut.
  TableData(shortKern, "kern").resize(20);
  folder_.Write("short.ttf", BuildFace(shortKern));

  const struct {
    const char* id;
    // Where B starts, in font units: A's advance of 600 less 80 is 520 with kerning, and 600
    // without.
    double bAt;
  } cases[] = {{"system/Kerned/Regular", 520}, {"system/Positioned/Regular", 520}, {"system/Short/Regular", 600}};
  for (const auto& [id, bAt] : cases) {
    const FontFace* face = Cache().Load(id);
    ASSERT_NE(face, nullptr) << id;
    // The stb library prefers GPOS over kern when this offset is set, so zero keeps it on the kern
    // table.
    EXPECT_EQ(face->info.gpos, 0) << id;
    const TextLayout layout = LayOutText("AB", *face);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_EQ(layout.glyphs[1].x, bAt) << id;
  }
}

TEST_F(FontCacheTest, FilesThatAreNoRegularFontFilesAreRefused) {
  const fs::path fifo = folder_.root() / "fifo.ttf";
  const fs::path folder = folder_.root() / "folder.ttf";
  fs::create_directories(folder);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The list is filled by hand so that loading itself meets these paths, whatever a folder scan
  // would do with them. Opening a FIFO for reading normally waits for a writer, so a load that did
  // not refuse it could hang.
  installed_ = {{"system/Fifo/Regular", "Fifo Regular", fifo, 0},
                {"system/Folder/Regular", "Folder Regular", folder, 0}};
  // A cache of its own is needed here, since Cache() would scan the folder and overwrite the list
  // just set.
  FontCache cache([this] { return std::span<const InstalledFont>(installed_); });
  EXPECT_EQ(cache.Load("system/Fifo/Regular"), nullptr);
  EXPECT_EQ(cache.Load("system/Folder/Regular"), nullptr);
}

// The process's cache and lists read the installed fonts once, so this runs in a process of its own whose font
// folder is set first.
void CheckProcessFonts(const fs::path& folder) {
  // Must run before the first call that reads the installed fonts, because the list is not read
  // again. The last argument replaces a value inherited from the environment.
  setenv("QUARVEL_FONT_DIRS", folder.c_str(), 1);
  // The count becomes the exit code, which is how the parent process learns of failures; the
  // details go to stderr.
  int failures = 0;
  const auto expect = [&failures](bool holds, const std::string& what) {
    if (!holds) {
      std::fprintf(stderr, "failed: %s\n", what.c_str());
      ++failures;
    }
  };
  const std::vector<FontChoice>& fonts = ChoosableFonts();
  // The size is tested first, so that indexes 3 and 4 exist when the labels are read. Broken is
  // listed although it cannot be loaded.
  expect(fonts.size() == 5 && fonts[3].label == "Broken Regular" && fonts[4].label == "Good Regular",
         "built-in fonts, then the installed ones");
  expect(IsListedFont("system/Broken/Regular") && !IsListedFont("system/Gone/Regular"), "listed ids");
  expect(IsFontUsable("system/Good/Regular") && !IsFontUsable("system/Broken/Regular"), "usable ids");
  // Gives an empty string when the polygons are built, so a font that unexpectedly loads fails the
  // comparisons below.
  const auto message = [](std::string_view id) {
    const auto polygons = BuildTextPolygonsForFont("o", 1, 0.0025, id);
    return polygons ? std::string() : polygons.error();
  };
  expect(message("system/Gone/Regular") ==
             "The font Gone Regular isn't installed on this computer. Choose another font to edit the text.",
         message("system/Gone/Regular"));
  expect(message("system/Broken/Regular") ==
             "The font Broken Regular is damaged and can't be read. Choose another font to edit the text.",
         message("system/Broken/Regular"));
  expect(message("Nonexistent") ==
             "The font Nonexistent isn't installed on this computer. Choose another font to edit the text.",
         message("Nonexistent"));
  const auto good = BuildTextPolygonsForFont("AB", 1, 0.0025, "system/Good/Regular");
  // A and B are one square each, hence two polygons.
  expect(good && good->size() == 2, "polygons in an installed face");
  // Labels in a font that cannot be loaded are measured and drawn in the default face.
  for (const char* id : {"system/Broken/Regular", "system/Gone/Regular"}) {
    expect(MeasureText("Ab\nc", 20, id).width == MeasureText("Ab\nc", 20, "").width, id);
    expect(BuildTextTriangles("Ab", 20, id) == BuildTextTriangles("Ab", 20, ""), id);
  }
  // 600 - 80 + 700 = 1220 font units, which at size 10 and 1000 units per em is 12.2. The
  // tolerance allows for floating-point rounding.
  expect(std::abs(MeasureText("AB", 10, "system/Good/Regular").width - 12.2) < 1e-9, "kerned label");
  // Exiting does not run the fixture's destructors, so the folder is removed by hand first.
  fs::remove_all(folder);
  std::exit(failures);
}

TEST_F(FontCacheTest, ProcessFontsInTheirOwnProcess) {
  // This style runs the test program afresh for the child instead of only forking, so the child
  // does not inherit a font list that earlier tests have already read. It must be set before
  // EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<FontTable> broken = TinyFaceTables(Letters("Broken"));
  // Three glyphs need four loca offsets, which is 8 bytes in the short form and 16 in the long
  // one, so 4 bytes are too few in either.
  TableData(broken, "loca").resize(4);
  folder_.Write("broken.ttf", BuildFace(broken));
  folder_.Write("good.ttf", BuildTinyFace(Letters("Good")));
  // Only the exit code decides; the empty pattern accepts whatever the child writes to stderr.
  EXPECT_EXIT(CheckProcessFonts(folder_.root()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fonts::test
