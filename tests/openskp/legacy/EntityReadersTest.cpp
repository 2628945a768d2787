// The field readers and object bodies of the older format, at the versions where their layouts switch, and the
// ceilings on what a body may declare.
#include <gtest/gtest.h>

#include <stdexcept>

#include "legacy/FailureText.h"
#include "legacy/detail/Archive.h"
#include "writer/LegacyWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::legacy::ArchiveWriter;

// Feeds small hand-made byte runs to an Archive and checks three things: the values read, where
// the cursor stops, and the exact text of a failure. The field tests lay out raw bytes and call
// one reader; the body tests build their input with ArchiveWriter and read it as an object, an
// entity or a texture block. The cursor checks matter because the next field starts where the last
// one stopped, so a reader that takes one byte too many spoils what follows. Failure texts are
// compared whole, so rewording one in a reader means changing it here too.
TEST(LegacyFields, EntityHeaderCarriesThePersistentIdFromVersion17) {
  const Bytes masked = {0, 0, 0x05, 0x11, 0x22};
  Archive v17(masked, 0, 17, 1);
  V record;
  EXPECT_EQ(v17.read_entity_header(&record), std::nullopt);
  // The byte after the two-byte start is a mask of which id bytes are stored. 0x05 has bits 0 and
  // 2 set, so 0x11 becomes byte 0 and 0x22 byte 2, which gives 0x220011 and five bytes consumed.
  EXPECT_EQ(record.persistent_id, 0x11u + 0x22u * 65536);
  EXPECT_EQ(v17.cursor.pos, 5u);
  Archive v16(masked, 0, 16, 1);
  v16.read_entity_header(&record);
  EXPECT_EQ(v16.cursor.pos, 2u);
  // The mask promises one id byte and the data ends there, so the read has to fail instead of
  // returning a short id.
  const Bytes cut = {0, 0, 0x01};
  Archive truncated(cut, 0, 17, 1);
  EXPECT_EQ(MessageOf([&] { truncated.read_entity_header(nullptr); }), "legacy archive truncated");
}

TEST(LegacyFields, DrawingElementPerVersion) {
  // One block is read under three layouts, so the same bytes land in different fields. Version 4
  // takes its layer from bytes 7 and 8 (01 05, so 0x0501); version 5 reads byte 7 as a flag first
  // and finds the layer in bytes 8 and 9 (05 00, so 5). The closing 0xEE lies past the longest
  // layout and must stay unread.
  const Bytes block = {0x07, 0x01, 3, 0, 1, 5, 6, 1, 0x05, 0x00, 0xEE};
  struct Case {
    int32_t version;
    uint64_t consumed;
    uint32_t material;
    int32_t flag2;
    bool flag3;
    bool flag7;
    uint32_t layer;
  };
  const Case cases[] = {
      {3, 7, 0, 0, true, false, 0x0605},  // 5 bytes skipped; the layer tag follows
      {4, 9, 0x0107, 3, false, false, 0x0501},
      {5, 10, 0x0107, 3, false, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Archive archive(block, 0, c.version, 1);
    V record;
    archive.read_drawing_element(record);
    EXPECT_EQ(archive.cursor.pos, c.consumed);
    EXPECT_EQ(record.material, c.material);
    EXPECT_EQ(record.element_flag2, c.flag2);
    EXPECT_EQ(record.element_flag3, c.flag3);
    EXPECT_EQ(record.element_flag7, c.flag7);
    EXPECT_EQ(record.layer, c.layer);
  }
  // After the five skipped bytes, the tag 0x7FFF announces that the real tag follows in 32 bits,
  // here 0x123. The layer comes out as 0, yet the cursor must still pass the four extra bytes: 5 +
  // 2 + 4 = 11.
  const Bytes long_layer = {0, 0, 0, 0, 0, 0xFF, 0x7F, 0x23, 0x01, 0, 0};
  Archive archive(long_layer, 0, 3, 1);
  V record;
  archive.read_drawing_element(record);
  EXPECT_EQ(record.layer, 0u);
  EXPECT_EQ(archive.cursor.pos, 11u);
  Bytes class_layer = long_layer;
  // Sets the top bit of the 32-bit tag, turning 0x123 into 0x80000123. That bit marks a class
  // instead of an object already read, and a layer field does not accept one.
  class_layer[10] = 0x80;
  Archive refused(class_layer, 0, 3, 1);
  EXPECT_EQ(MessageOf([&] { refused.read_drawing_element(record); }), "drawbase layer: unexpected class");
}

TEST(LegacyFields, AttributeValues) {
  struct Case {
    uint8_t type;
    Bytes bytes;
    ParsedAttribute value;
  };
  // Types 4 and 9 get the same four bytes to pin the sign: -1 for one, 4294967295 for the other.
  // Types 6 and 12 both hold a double but must keep different kinds. The list is a 32-bit count of
  // 2, then a type in two bytes before each value: a false boolean and an empty list.
  const Case cases[] = {
      {0, {}, {}},
      {4, {0xFF, 0xFF, 0xFF, 0xFF}, {.kind = ParsedAttribute::kInteger, .int_value = -1}},
      {9, {0xFF, 0xFF, 0xFF, 0xFF}, {.kind = ParsedAttribute::kInteger, .int_value = 4294967295}},
      {7, {0x02}, {.kind = ParsedAttribute::kBoolean, .int_value = 1}},
      {6, skpwriter::F64(1.5), {.kind = ParsedAttribute::kNumber, .number = 1.5}},
      {12, skpwriter::F64(2.5), {.kind = ParsedAttribute::kNumber7, .number = 2.5}},
      {17, skpwriter::Point(1, 2, 3), {.kind = ParsedAttribute::kPoint, .point = {1, 2, 3}}},
      {10, {0xFF, 0xFE, 0xFF, 1, 'x', 0}, {.kind = ParsedAttribute::kText, .text = "x"}},
      {11,
       {2, 0, 0, 0, 7, 0, 11, 0, 0, 0, 0},
       {.kind = ParsedAttribute::kList,
        .items = {{.kind = ParsedAttribute::kBoolean}, {.kind = ParsedAttribute::kList}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.type});
    Archive archive(c.bytes, 0, 16, 1);
    EXPECT_EQ(archive.read_attribute_value(c.type), c.value);
    EXPECT_EQ(archive.cursor.pos, c.bytes.size());
  }
  struct Failure {
    uint8_t type;
    Bytes bytes;
    std::string message;
  };
  // Each five-byte group is a list body with a count of 1 and an element that is again a list; the
  // final zero count closes the innermost. With the outer list that makes 66 levels of otherwise
  // complete data, so the depth limit is what stops the read, not a lack of bytes.
  Bytes deep;
  for (int i = 0; i < 65; ++i) deep.insert(deep.end(), {1, 0, 0, 0, 11});
  deep.insert(deep.end(), {0, 0, 0, 0});
  const Failure failures[] = {
      {5, {}, "unknown legacy attribute type"},
      {4, {1, 2}, "legacy archive truncated"},
      {11, {0xA1, 0x86, 0x01, 0x00}, "attr array too large"},  // 100,001
      {11, {0xFF, 0xFF, 0xFF, 0xFF}, "attr array too large"},
      {11, {0xA0, 0x86, 0x01, 0x00}, "legacy archive truncated"},  // 100,000 pass; the elements are missing
      {11, deep, "legacy attribute arrays nest deeper than 64 levels"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.message);
    Archive archive(f.bytes, 0, 16, 1);
    EXPECT_EQ(MessageOf([&] { archive.read_attribute_value(f.type); }), f.message);
  }
}

TEST(LegacyBodies, ArcCurveOrder) {
  ArchiveWriter w(16, 1);
  w.Begin("CArcCurve");
  w.EntityHeader();
  w.Zeros(5);
  // Each double is its own place in the file, so the expected array shows the reordering directly:
  // values 9 and 10 move behind 11, 12 and 13.
  for (int i = 0; i < 14; ++i) w.F64(i);
  Archive archive(w.out(), 0, 16, 1);
  const ArchiveObject arc = archive.read_object();
  EXPECT_EQ(arc.object->detail().arc, (std::array<double, 14>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 9, 10}));
}

TEST(LegacyBodies, AnEdgeUseAfterATextRecordsTheSlotsItSkipped) {
  // An edge use of loop 40 whose parent names 43 after a text that ended at 37: three numbers belong to objects
  // nobody read.
  const auto edge_use = [](uint16_t parent) {
    ArchiveWriter w(16, 1);
    w.Null();  // no header container
    w.Null();  // no edge
    w.U8(0);
    w.U16(parent);
    return w.out();
  };
  const Bytes gap = edge_use(43);
  Archive archive(gap, 0, 16, 50);
  archive.loop_slot = 40;
  archive.annotation_pending = true;
  archive.annotation_end_slot = 37;
  // The counter that the gap is added to; it has to exist before the edge use is read and goes
  // from 0 to 1 below.
  archive.gap_counts.push_back(0);
  read_legacy_entity(archive, "CEdgeUse", 50);
  ASSERT_EQ(archive.reserved_ranges.size(), 1u);
  // Parent 43 against loop 40 leaves a gap of 3. The reserved numbers start where the text ended,
  // so they are 37, 38 and 39, and later numbers are shifted by the same 3.
  EXPECT_EQ(archive.reserved_ranges[0].start, 37u);
  EXPECT_EQ(archive.reserved_ranges[0].length, 3u);
  EXPECT_EQ(archive.slot_shift, 3u);
  EXPECT_FALSE(archive.annotation_pending);
  EXPECT_EQ(archive.gap_counts.back(), 1);
  // A second mismatch before the next text fails and rewinds to the parent tag.
  const Bytes again = edge_use(45);
  // The same archive goes on with new bytes, so the shift of 3 and the cleared pending mark carry
  // over. Loop 40 now answers to 43, and a parent of 45 has no text left to explain it.
  archive.cursor = R{again, 0};
  EXPECT_EQ(MessageOf([&] { read_legacy_entity(archive, "CEdgeUse", 51); }), "edge-use parent mismatch");
  // Two null tags of two bytes and one flag byte precede the parent tag, hence offset 5.
  EXPECT_EQ(archive.cursor.pos, 5u);
  // A gap above 4096 fails even after a text.
  const Bytes far = edge_use(40 + 4097);
  Archive wide(far, 0, 16, 50);
  wide.loop_slot = 40;
  // With a text pending, the size of the gap, 4097, is the one reason left to refuse it.
  wide.annotation_pending = true;
  EXPECT_EQ(MessageOf([&] { read_legacy_entity(wide, "CEdgeUse", 50); }), "edge-use parent mismatch");
}

TEST(LegacyBodies, CeilingsOnWhatABodyDeclares) {
  struct Case {
    const char* name;
    std::function<void(ArchiveWriter&)> write;
    std::string message;
  };
  // Writes a face up to its loop count and stops. A count the ceiling lets through therefore fails
  // later, on the missing data, and the different message shows which check was reached.
  const auto face_with_loops = [](uint32_t loops) {
    return [loops](ArchiveWriter& w) {
      w.Begin("CFace");
      w.EntityHeader();
      w.DrawingElement(0, false, 0);
      w.Reals({0, 0, 1, 0});
      w.U32(loops);
    };
  };
  const auto dib = [](uint32_t extra) {
    return [extra](ArchiveWriter& w) {
      w.Begin("CDib");
      w.U32(0);
      // The size is taken before this field is written, so the 4 adds the field itself and the sum
      // is the length of the finished file. An extra of 1 goes just past it; 0 passes the ceiling
      // and then runs out of bytes, since part of the file is already behind the cursor.
      w.U32(static_cast<uint32_t>(w.out().size() + 4 + extra));
    };
  };
  const auto definition_layers = [](uint32_t layers) {
    return [layers](ArchiveWriter& w) {
      w.Begin("CComponentDefinition");
      w.EntityHeader();
      w.Zeros(20);
      w.U32(layers);
    };
  };
  const Case cases[] = {
      {"10,001 loops", face_with_loops(10'001), "implausible loop count"},
      {"2^32 - 1 loops", face_with_loops(0xFFFF'FFFF), "implausible loop count"},
      {"10,000 loops", face_with_loops(10'000), "binary read exceeds buffer"},
      {"a DIB longer than the file", dib(1), "implausible dib length"},
      {"a DIB as long as the file", dib(0), "legacy archive truncated"},
      {"10,001 definition layers", definition_layers(10'001), "implausible def layers"},
      {"2^32 - 1 definition layers", definition_layers(0xFFFF'FFFF), "implausible def layers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveWriter w(16, 1);
    c.write(w);
    Archive archive(w.out(), 0, 16, 1);
    EXPECT_EQ(MessageOf([&] { archive.read_object(); }), c.message);
  }
}

TEST(LegacyBodies, TextureBlockFindsItsSizeBlock) {
  // Version 5: the image inline, then the size block 16 or 20 bytes on; 18 is misaligned.
  for (const size_t pad : {0u, 4u, 2u}) {
    SCOPED_TRACE(pad);
    ArchiveWriter w(5, 1);
    w.U32(0);
    w.U32(2);
    w.Raw({0x89, 0x50});
    w.Zeros(pad);
    w.Reals({3, 4});
    w.String("t.png");
    w.Zeros(9);
    w.String("");
    w.Raw({2, 0, 0, 0, 1, 0, 0, 0});
    w.F64(0.5);
    w.U8(0);
    Archive archive(w.out(), 0, 5, 1);
    V record;
    if (pad == 2) {
      EXPECT_EQ(MessageOf([&] { archive.read_texture_block(record); }), "texture size block misaligned");
      continue;
    }
    archive.read_texture_block(record);
    EXPECT_EQ(record.detail().image_bytes, (Bytes{0x89, 0x50}));
    EXPECT_EQ(record.detail().texture_size, (std::array<double, 2>{3, 4}));
    EXPECT_EQ(record.detail().texture_name, "t.png");
    EXPECT_TRUE(record.detail().texture_flag);
    EXPECT_EQ(record.detail().texture_flag2, 1);
    EXPECT_EQ(record.detail().transparency, 0.0);  // a zero byte after it clears it
    EXPECT_EQ(archive.cursor.pos, w.out().size());
  }
}

TEST(LegacyBodies, ConstructionLineTailIsDecidedOnce) {
  for (const int32_t version : {16, 17}) {
    SCOPED_TRACE(version);
    ArchiveWriter w(version, 1);
    // Two lines in a row, because the tail length settled on the first is kept in the archive and
    // applied to the second. A wrong length would leave the cursor off the end of the data.
    for (int i = 0; i < 2; ++i) {
      w.Begin("CConstructionLine");
      w.EntityHeader();
      w.DrawingElement(0, false, 0);
      w.Reals({1, 2, 3, 1, 0, 0, -5, 1e20});
      w.Zeros(version == 17 ? 7 : 4);
    }
    Archive archive(w.out(), 0, version, 1);
    const ArchiveObject first = archive.read_object();
    // The line is stored as a point, a direction and two distances along it. The start is 1 + (-5)
    // * 1 = -4 on x, with y and z unchanged; the distance 1e20 stands for no end, so end_point
    // stays empty.
    EXPECT_EQ(first.object->detail().start_point, (Vec3{-4, 2, 3}));
    EXPECT_FALSE(first.object->detail().end_point);
    EXPECT_EQ(archive.tail_size, version == 17 ? 7u : 4u);
    archive.read_object();
    EXPECT_EQ(archive.cursor.pos, w.out().size());
  }
}

}  // namespace
}  // namespace openskp
