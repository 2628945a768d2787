// The face checks on tiny fonts built for each refusal, and on the installed DejaVu and Inter files.
#include <gtest/gtest.h>

#include "foundation/files/WholeFile.h"
#include "foundation/fonts/FontReader.h"
#include "support/TinyFont.h"

namespace fonts::test {
namespace {

std::optional<FaceInfo> Validate(const ByteList& file, uint32_t face = 0) {
  return ValidateFace(file, face);
}

std::vector<FontTable> OneTriangle() {
  return TrueTypeTables({TriangleGlyph()});
}

// Edits the table list before the file is built, instead of patching finished bytes. A case can
// therefore resize, add or remove tables and still get a directory written for the result.
template <typename Change>
ByteList Changed(Change change) {
  std::vector<FontTable> tables = OneTriangle();
  change(tables);
  return BuildFace(tables);
}

TEST(FontValidateTest, TinyTrueTypeFacePasses) {
  const auto info = Validate(BuildFace(OneTriangle()));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->glyphCount, 1u);
  // An empty cff means the outlines come from glyf.
  EXPECT_TRUE(info->cff.empty());
  EXPECT_FALSE(info->hasKerning);
}

TEST(FontValidateTest, DirectoryAndRequiredTables) {
  const ByteList valid = BuildFace(OneTriangle());
  // Keeps the header, seven whole records and half of the eighth: 12 + 112 + 8 = 132 bytes.
  ByteList truncated_directory(valid.begin(), valid.begin() + 12 + 16 * 7 + 8);
  // The size cases sit one byte below what the tables need: 54 for head, 36 for hhea, 6 for maxp.
  // Offset 34 of hhea is the number of metrics and offset 4 of maxp the number of glyphs. With one
  // glyph, the metric count can be neither 0 nor 2.
  const struct {
    const char* what;
    ByteList file;
  } refused[] = {
      {"five bytes", ByteList(valid.begin(), valid.begin() + 5)},
      {"last record past the end", truncated_directory},
      {"cmap at offset 0", Changed([](auto& t) { t[0].zero_offset = true; })},
      {"head of 53 bytes", Changed([](auto& t) { TableData(t, "head").resize(53); })},
      {"hhea of 35 bytes", Changed([](auto& t) { TableData(t, "hhea").resize(35); })},
      {"maxp of 5 bytes", Changed([](auto& t) { TableData(t, "maxp").resize(5); })},
      {"no hmtx", Changed([](auto& t) { std::erase_if(t, [](auto& table) { return table.tag == "hmtx"; }); })},
      {"second head is the good one", Changed([](auto& t) {
         // The tables start with cmap and glyf, so index 2 puts the short head in front of the
         // good one. The file must be refused, not rescued by the later record. Further down, the
         // same short table at the end of the list does no harm.
         t.insert(t.begin() + 2, FontTable{"head", ByteList(53, 0)});
       })},
      {"no metrics", Changed([](auto& t) { SetU16(TableData(t, "hhea"), 34, 0); })},
      {"more metrics than glyphs", Changed([](auto& t) { SetU16(TableData(t, "hhea"), 34, 2); })},
      {"hmtx a byte short", Changed([](auto& t) { TableData(t, "hmtx").pop_back(); })},
      {"no glyphs", Changed([](auto& t) { SetU16(TableData(t, "maxp"), 4, 0); })},
  };
  for (const auto& [what, file] : refused) EXPECT_FALSE(Validate(file).has_value()) << what;
  EXPECT_FALSE(Validate(valid, 1).has_value()) << "a single face has no face 1";
  EXPECT_TRUE(Validate(Changed([](auto& t) {
                t.push_back(FontTable{"head", ByteList(53, 0)});
              })).has_value())
      << "the first head record wins";
}

TEST(FontValidateTest, LocaAndGlyphs) {
  // Takes the glyph list as well as a change, since these cases need glyphs of their own, several
  // of them, or a damaged loca.
  const auto with_glyphs = [](std::vector<ByteList> glyphs, auto change) {
    std::vector<FontTable> tables = TrueTypeTables(glyphs);
    change(tables);
    return BuildFace(tables);
  };
  const auto same = [](auto&) {};
  // A simple glyph up to its third flag: two contours, a bounding box of four zeros, last points 2
  // and 3, no instructions. The first contour owns points 0 to 2 and the second just point 3. The
  // flag of that point is left for with_last_flag to add.
  ByteList two_contours;
  PutU16(two_contours, 2);
  for (int index = 0; index < 4; ++index) PutU16(two_contours, 0);
  PutU16(two_contours, 2);
  PutU16(two_contours, 3);
  PutU16(two_contours, 0);
  for (int point = 0; point < 3; ++point) two_contours.push_back(0x37);
  // The fourth point is a contour of its own, and the glyph's last point.
  const auto with_last_flag = [&two_contours](uint8_t flag) {
    ByteList glyph = two_contours;
    glyph.push_back(flag);
    // Four points with one byte for x and one for y make 8 bytes. The flags 0x37 and 0x36 both
    // announce this short form and differ in the lowest bit, which says whether the point is on
    // the curve.
    glyph.resize(glyph.size() + 8, 0);  // one byte per coordinate
    return glyph;
  };
  const ByteList on_curve_last = with_last_flag(0x37);
  const ByteList off_curve_last = with_last_flag(0x36);
  const ByteList triangle = TriangleGlyph();
  // The contour count becomes 0 while the other bytes stay 0xAB. The case passes, so what follows
  // a count of 0 does not lead to a refusal.
  ByteList zero_contours(14, 0xAB);
  SetU16(zero_contours, 0, 0);

  // Offset 50 of head selects the loca format, where 0 and 1 exist. The loca entries here are 4
  // bytes wide: writing 10 at offset 8 makes glyph 1 end before it starts, and 400 at offset 4
  // makes glyph 0 end beyond glyf. A glyph may have no bytes at all, but one that has some needs
  // its 10-byte header, so 9 are refused. Composites may not reach themselves, directly or through
  // another glyph.
  const struct {
    const char* what;
    ByteList file;
    bool passes;
  } cases[] = {
      {"loca format 2", with_glyphs({TriangleGlyph()}, [](auto& t) { SetU16(TableData(t, "head"), 50, 2); }), false},
      {"decreasing loca",
       with_glyphs({TriangleGlyph(), TriangleGlyph()}, [](auto& t) { SetU32(TableData(t, "loca"), 8, 10); }), false},
      {"loca past glyf", with_glyphs({TriangleGlyph()}, [](auto& t) { SetU32(TableData(t, "loca"), 4, 400); }), false},
      {"glyph of 9 bytes", with_glyphs({ByteList(9, 0)}, same), false},
      {"zero contours with any body", with_glyphs({zero_contours}, same), true},
      {"empty glyph", with_glyphs({ByteList()}, same), true},
      {"single point contour on the curve", with_glyphs({on_curve_last}, same), true},
      {"single point contour off the curve", with_glyphs({off_curve_last}, same), false},
      {"coordinates cut short", with_glyphs({ByteList(triangle.begin(), triangle.end() - 1)}, same), false},
      {"composite of itself", with_glyphs({TriangleGlyph(), CompositeGlyph({1})}, same), false},
      {"composites of each other", with_glyphs({TriangleGlyph(), CompositeGlyph({2}), CompositeGlyph({1})}, same),
       false},
      {"component beyond the glyphs", with_glyphs({TriangleGlyph(), CompositeGlyph({2})}, same), false},
  };
  for (const auto& [what, file, passes] : cases) EXPECT_EQ(Validate(file).has_value(), passes) << what;
}

// Glyph 0 is a triangle; glyph k (1 to `length`) is a composite of glyph k - 1.
ByteList CompositeChain(uint32_t length) {
  // Glyph 0 ends the chain with real outlines, so a refusal can come from the depth alone and not
  // from a loop or a missing glyph.
  std::vector<ByteList> glyphs{TriangleGlyph()};
  for (uint32_t level = 1; level <= length; ++level) glyphs.push_back(CompositeGlyph({level - 1}));
  return BuildFace(TrueTypeTables(glyphs));
}

TEST(FontValidateTest, ComponentDepthAndSizeAreBounded) {
  // Sixteen composite levels above the triangle are the deepest chain accepted.
  EXPECT_TRUE(Validate(CompositeChain(16)).has_value());
  EXPECT_FALSE(Validate(CompositeChain(17)).has_value());

  // 300 references to a composite of 300 triangles expand to more than 65,536 glyphs.
  const auto wide = [](uint32_t outer) {
    std::vector<ByteList> glyphs(300, TriangleGlyph());
    std::vector<uint32_t> triangles(300);
    for (uint32_t index = 0; index < 300; ++index) triangles[index] = index;
    glyphs.push_back(CompositeGlyph(triangles));
    glyphs.push_back(CompositeGlyph(std::vector<uint32_t>(outer, 300)));
    return BuildFace(TrueTypeTables(glyphs));
  };
  EXPECT_TRUE(Validate(wide(200)).has_value());
  EXPECT_FALSE(Validate(wide(300)).has_value());
}

TEST(FontValidateTest, ComponentRecordsCoverTheBytesTheOutlineReaderReads) {
  // Writes a composite glyph (contour count 0xFFFF, that is -1) with one component that refers to
  // glyph 0. `extra` is the number of bytes after the glyph index, where offsets and scale belong.
  const auto component = [](uint32_t flags, size_t extra) {
    ByteList glyph;
    PutU16(glyph, 0xFFFF);
    for (int index = 0; index < 4; ++index) PutU16(glyph, 0);
    PutU16(glyph, flags);
    PutU16(glyph, 0);
    glyph.resize(glyph.size() + extra, 0);
    return BuildFace(TrueTypeTables({TriangleGlyph(), glyph}));
  };
  // The flags fix how many bytes must follow. Offsets take 2 bytes, or 4 with 0x01; a scale adds 2
  // for 0x08, 4 for 0x40 and 8 for 0x80. So 0x82 needs 2 + 8 = 10 bytes and fails with 9. 0x20
  // announces another component, which 0x22 does not supply.
  const struct {
    uint32_t flags;
    size_t extra;
    bool passes;
  } cases[] = {
      {0x00, 4, false},  // placed by matching points, which the outline reader stops on
      {0x02, 2, true},  {0x02, 1, false}, {0x03, 4, true},  {0x03, 3, false}, {0x0A, 4, true}, {0x0A, 3, false},
      {0x42, 6, true},  {0x82, 10, true}, {0x82, 9, false}, {0x22, 2, false},  // more components promised than present
  };
  for (const auto& [flags, extra, passes] : cases) {
    EXPECT_EQ(Validate(component(flags, extra)).has_value(), passes) << flags << " " << extra;
  }
}

// Builds the file with the same default version as the TrueType faces. That such a face passes
// shows that the tables, not the version, decide which outlines it has.
ByteList CffFace(const ByteList& cff, bool with_glyf = false) {
  std::vector<FontTable> tables = OneTriangle();
  if (!with_glyf) {
    std::erase_if(tables, [](const FontTable& table) { return table.tag == "glyf" || table.tag == "loca"; });
  }
  tables.insert(tables.begin(), FontTable{"CFF ", cff});
  return BuildFace(tables);
}

// The four are the Name, Top DICT, String and Global Subr INDEX, in that order. Framing is all
// that is asked of them: the Top DICT here holds the bytes 0 and 1, which name no glyph data, and
// the face still passes.
TEST(FontValidateTest, CffFramingOfTheFirstFourIndexes) {
  const ByteList header{1, 0, 4, 1};
  const auto cff = [&header](std::vector<ByteList> indexes) {
    ByteList table = header;
    for (const ByteList& index : indexes) table.insert(table.end(), index.begin(), index.end());
    return table;
  };
  const ByteList name = CffIndex({{'T'}}), top = CffIndex({{0, 1}}), strings = CffIndex({}), global = CffIndex({});
  const auto passing = CffFace(cff({name, top, strings, global}));
  const auto info = Validate(passing);
  ASSERT_TRUE(info.has_value());
  // The reported data is the whole CFF table, from its header to the end of the last INDEX.
  EXPECT_EQ(info->cff.size(), cff({name, top, strings, global}).size());
  // With both kinds of outline present glyf wins, and cff is left empty.
  EXPECT_TRUE(Validate(CffFace(cff({name, top, strings, global}), /*with_glyf=*/true))->cff.empty());

  // An INDEX starts with a 2-byte count, then the offset size at byte 2, then the offsets. For the
  // one-entry name the last offset is therefore byte 4. Offset sizes run from 1 to 4 and offsets
  // count from 1, so 0 and 5 are bad sizes and 0 is a bad offset.
  ByteList offset_size_zero = name;
  offset_size_zero[2] = 0;
  ByteList offset_size_five = name;
  offset_size_five[2] = 5;
  ByteList last_offset_zero = name;
  last_offset_zero[4] = 0;
  for (const ByteList& bad : {offset_size_zero, offset_size_five, last_offset_zero}) {
    EXPECT_FALSE(Validate(CffFace(cff({bad, top, strings, global}))).has_value());
  }
  // Nothing follows the shortened INDEX, so its last data byte lies one past the table. With more
  // INDEXes behind it, that byte would be taken from the next one.
  EXPECT_FALSE(Validate(CffFace(cff({name, ByteList(top.begin(), top.end() - 1)}))).has_value())
      << "Top DICT INDEX past the table";
  EXPECT_TRUE(Validate(CffFace(cff({name, CffIndex({{0, 1}}, 3), strings, global}))).has_value());
}

TEST(FontValidateTest, CmapSubtables) {
  const auto with_cmap_change = [](auto change) {
    return Changed([&change](auto& t) { change(TableData(t, "cmap")); });
  };
  // Two records lead to two subtables. The 4-byte header and two 8-byte records end at 20, where
  // the Windows record finds a 24-byte format 4 subtable. That ends at 44, where the platform 0
  // record finds format 14.
  ByteList format14_table;
  PutU16(format14_table, 0);
  PutU16(format14_table, 2);
  for (const uint32_t field : {0u, 5u}) PutU16(format14_table, field);
  PutU32(format14_table, 44);
  for (const uint32_t field : {3u, 1u}) PutU16(format14_table, field);
  PutU32(format14_table, 20);
  for (const uint32_t field : {4u, 24u, 0u, 2u, 2u, 0u, 0u, 0xFFFFu, 0u, 0xFFFFu, 1u, 0u})
    PutU16(format14_table, field);
  PutU16(format14_table, 14);
  // The bytes after the format number are filler and no valid subtable. The face passes beside
  // format 4, so a format 14 subtable that is not used for lookup is no reason to refuse.
  for (int byte = 0; byte < 7; ++byte) format14_table.push_back(0xEE);
  // In the tiny face's cmap the one subtable begins at 12, after the header and its record, so "12
  // + n" is byte n of a format 4 subtable: 2 length, 6 doubled segment count, 10 entry selector,
  // 12 range shift. The subtable is 24 bytes long, so a length of 26 leaves the table. A cmap that
  // lists no subtables is accepted.
  const struct {
    const char* what;
    ByteList file;
    bool passes;
  } cases[] = {
      {"range shift two more", with_cmap_change([](ByteList& c) { SetU16(c, 12 + 12, 2); }), false},
      {"entry selector 17", with_cmap_change([](ByteList& c) { SetU16(c, 12 + 10, 17); }), false},
      {"length past the table", with_cmap_change([](ByteList& c) { SetU16(c, 12 + 2, 26); }), false},
      {"no segments", with_cmap_change([](ByteList& c) { SetU16(c, 12 + 6, 0); }), false},
      {"glyph ids past the subtable", with_cmap_change([](ByteList& c) {
         SetU16(c, 12 + 18, 0x0041);  // start code A, end code 0xFFFF
         // The range offset counts from its own position, byte 22, so 2 leads to byte 24, the end
         // of the subtable. Even the first character, 0x41, would read its glyph id from outside.
         SetU16(c, 12 + 22, 2);
       }),
       false},
      {"subtable offset past the table", with_cmap_change([](ByteList& c) { SetU32(c, 8, 40); }), false},
      {"no subtables", with_cmap_change([](ByteList& c) { SetU16(c, 2, 0); }), true},
      {"format 14 beside format 4", Changed([&](auto& t) { TableData(t, "cmap") = format14_table; }), true},
      {"format 14 where characters are looked up", Changed([&](auto& t) {
         // With the Windows record passed over, the platform 0 record is what remains, and it
         // leads to the format 14 subtable.
         ByteList cmap = format14_table;
         SetU16(cmap, 4 + 8 + 2, 5);  // the Windows record becomes one the lookup passes over
         TableData(t, "cmap") = cmap;
       }),
       false},
      {"format 2 where characters are looked up", with_cmap_change([](ByteList& c) { SetU16(c, 12, 2); }), false},
      {"format 12 with groups past its length", with_cmap_change([](ByteList& c) {
         // Keeps the header and the record, then writes a format 12 subtable whose length of 28
         // has room for one 12-byte group, while its count says 2. Two groups would need 16 + 24 =
         // 40 bytes.
         c.resize(12);
         for (const uint32_t field : {12u, 0u}) PutU16(c, field);
         for (const uint32_t field : {16u + 12u, 0u, 2u}) PutU32(c, field);
         c.resize(c.size() + 12, 0);
       }),
       false},
  };
  for (const auto& [what, file, passes] : cases) EXPECT_EQ(Validate(file).has_value(), passes) << what;
}

TEST(FontValidateTest, KerningFlagAndCollections) {
  // 18 bytes of headers and one 6-byte pair, with the pair count at offset 10.
  ByteList kern(18 + 6, 0);
  SetU16(kern, 10, 1);
  const auto with_kern = [](const ByteList& table) {
    return Changed([&table](auto& t) { t.push_back(FontTable{"kern", table}); });
  };
  EXPECT_TRUE(Validate(with_kern(kern))->hasKerning);
  // One byte less than the headers. A short kern table costs the face its kerning flag but does
  // not get it refused.
  const auto short_kern = Validate(with_kern(ByteList(kern.begin(), kern.begin() + 17)));
  ASSERT_TRUE(short_kern.has_value());
  EXPECT_FALSE(short_kern->hasKerning);

  const ByteList collection = BuildCollection({OneTriangle(), OneTriangle(), OneTriangle()});
  for (uint32_t face = 0; face < 3; ++face) EXPECT_TRUE(Validate(collection, face).has_value()) << face;
  EXPECT_FALSE(Validate(collection, 3).has_value());
  // Four times this index wraps to 0 in 32 bits, which would find face 0 again. As a signed number
  // it is negative.
  EXPECT_FALSE(Validate(collection, 0x80000000u).has_value());
}

// Needs both packages installed. The tiny fonts show that damage is refused; these show that the
// checks do not refuse real fonts.
TEST(FontValidateTest, InstalledFontsPass) {
  for (const char* path :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/opentype/inter/Inter-Regular.otf"}) {
    const std::string bytes = ReadFileToString(path);
    ASSERT_FALSE(bytes.empty()) << path;
    const auto info = ValidateFace({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 0);
    ASSERT_TRUE(info.has_value()) << path;
    // A lower bound is enough to notice a glyph count read from the wrong place, without tying the
    // test to one release of a font.
    EXPECT_GT(info->glyphCount, 1000u) << path;
  }
}

}  // namespace
}  // namespace fonts::test
