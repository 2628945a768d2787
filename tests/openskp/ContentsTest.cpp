// The contents scan of a drawing context: records by entity id into the context's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "records/detail/Contents.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::EntityId;
using skpwriter::F64;
using skpwriter::Le32;
using skpwriter::Record;

// Gives 8 bytes for each value with nothing between them. The tests use the number of values to
// make payloads of the right length or one double too short.
Bytes Doubles(std::initializer_list<double> values) {
  Bytes out;
  for (double value : values) {
    const Bytes bytes = F64(value);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// One byte is enough for an id or a flag, since the readers take integers of varying width; the
// layer of a face is given in two bytes below.
Bytes Number(std::string_view tag, uint8_t value) {
  return Record(tag, Bytes{value});
}
Bytes Vertex(uint8_t id, double x, double y, double z) {
  return Container("C409", {EntityId(id), Record("C509", Doubles({x, y, z}))});
}
// An edge use: its payload is a flat record list with the edge id and the reversed flag.
Bytes Use(std::optional<uint8_t> edge, std::optional<uint8_t> reversed) {
  // A value that isn't given leaves out its whole record instead of writing zero. The face tests
  // need that difference, because a flag of 0 is a valid direction and a missing one drops the
  // use.
  Bytes payload;
  if (edge) payload = Concat({payload, Number("A10F", *edge)});
  if (reversed) payload = Concat({payload, Number("A20F", *reversed)});
  return Record("A00F", payload);
}
// The name and the entries are two records side by side, not one inside the other, so the result
// can be joined with other records in a header's payload.
Bytes Dictionary(std::string_view name, std::string_view key, std::string_view text) {
  return Concat({Record("B436", name), Container("B036", {Record("B636", key), Record("A438", Record("AD38", text))})});
}
// The texture chain of an entity header with the given sides ("1127" front, "1227" back) and matrix payloads.
Bytes TextureChain(std::initializer_list<std::pair<const char*, Bytes>> sides) {
  // The sides share one 1027 record, each with its own 1327 and 1527 around the matrix. The matrix
  // is passed as raw bytes so that a test can give it a wrong length.
  Bytes mapping;
  for (const auto& [tag, matrix] : sides) {
    mapping = Concat({mapping, Record(tag, Record("1327", Record("1527", matrix)))});
  }
  return Record("DD05", Record("B136", Record("B236", Record("1027", mapping))));
}

// Parses the bytes into a record tree and scans it into a new builder, so a test sees only what
// its own records left there.
GeometryBuilder ScanContents(const Bytes& bytes) {
  const std::vector<TlvNode> nodes = parse_tlv_tree(bytes, 0, bytes.size(), 0);
  GeometryBuilder contents;
  scan_contents(nodes, contents);
  return contents;
}

TEST(SkpContents, IdsFromDirectOrWrappedHeadersThenChildren) {
  struct Case {
    const char* name;
    Bytes record;
    std::optional<int64_t> id;
  };
  // Ids are little-endian, so 34 12 reads as 0x1234. An id directly below the record wins over a
  // deeper one, even when the deeper one comes first. An empty id doesn't end the search, and a
  // wrapped id whose length says 3 with 2 bytes left counts as none.
  const Case cases[] = {
      {"direct", Container("F701", {Record("DE05", Bytes{0x34, 0x12})}), 0x1234},
      {"empty direct passed over", Container("F701", {Record("DE05", ""), EntityId(7)}), 7},
      {"wrapped", Container("F701", {Record("DC05", Concat({Record("DE05", Bytes{9}), Record("B436", "x")}))}), 9},
      {"wrapped, length past the payload",
       Container("F701", {Record("DC05", Concat({Bytes{0xDE, 0x05}, Le32(3), Bytes{1, 2}}))}), std::nullopt},
      {"wrapped, other tag", Container("F701", {Record("DC05", Record("DF05", Bytes{9}))}), std::nullopt},
      {"a child's before a grandchild's", Container("F701", {Container("D007", {EntityId(3)}), EntityId(4)}), 4},
      {"first child searched first",
       Container("F701", {Container("D007", {EntityId(3)}), Container("D007", {EntityId(5)})}), 3},
      {"none", Container("F701", {Record("0100", "x")}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TlvNode> nodes = parse_tlv_tree(c.record, 0, c.record.size(), 0);
    // Stops the test before the first node is used if the bytes didn't parse into exactly one
    // record.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(find_entity_id(nodes[0]), c.id);
  }
  // Nine bytes don't fit in a 64-bit id. The error has to come out of both the search itself and a
  // whole scan, and not turn into a cut-off id.
  const Bytes wide = Container("F701", {Record("DE05", Bytes(9, 1))});
  EXPECT_THROW(ScanContents(Container("C409", {Record("DE05", Bytes(9, 1))})), std::overflow_error);
  EXPECT_THROW(find_entity_id(parse_tlv_tree(wide, 0, wide.size(), 0)[0]), std::overflow_error);
}

TEST(SkpContents, VerticesEdgesAndCurves) {
  const GeometryBuilder contents = ScanContents(Concat({
      Vertex(1, 1, 2, 3),
      Vertex(1, 4, 5, 6),
      Container("C409", {EntityId(2), Record("C509", Doubles({1, 2}))}),
      Container("C409", {Record("C509", Doubles({7, 7, 7}))}),
      Container("B80B", {EntityId(10), Number("B90B", 1), Number("BA0B", 2), Number("BB0B", 30),
                         Container("D007", {Number("D307", 0x21), Record("DC05", Dictionary("d", "k", "v"))})}),
      Container("B80B", {EntityId(11), Record("B90B", ""), Number("BA0B", 2), Number("BB0B", 0)}),
      Container("B80B", {Number("B90B", 1)}),
  }));
  // The second vertex with id 1 replaces the first. Vertex 2 has only 16 bytes of coordinates and
  // is left out here, and the one without an id can't be stored at all.
  EXPECT_EQ(contents.vertices, (std::map<int64_t, Vec3>{{1, {4, 5, 6}}}));
  // An id is noted even if the rest of its record is unusable: 2 is here although it has no
  // coordinates.
  EXPECT_EQ(contents.entity_ids, (std::map<int64_t, int64_t>{{1, 1}, {2, 2}, {10, 10}, {11, 11}}));
  // Each vertex id comes with a flag that tells whether it was read. The empty B90B of edge 11
  // gives 0 and false, so it can't be mistaken for a real vertex 0.
  EXPECT_EQ(contents.edges, (std::map<int64_t, RawEdge>{{10, {1, true, 2, true}}, {11, {0, false, 2, true}}}));
  EXPECT_EQ(contents.edge_flags, (std::map<int64_t, int32_t>{{10, 0x21}}));
  // Edge 11 names curve 0, which means no curve, so only edge 10 has an entry.
  EXPECT_EQ(contents.edge_curves, (std::map<int64_t, int64_t>{{10, 30}}));
  ASSERT_EQ(contents.edge_attributes.size(), 1u);
  EXPECT_EQ(contents.edge_attributes.at(10).at("d").at("k").text, "v");

  // Sixteen doubles make the 128 bytes that a curve needs; the 120 bytes of the second curve are
  // one double short.
  Bytes curve_data;
  for (int i = 1; i <= 16; ++i) curve_data = Concat({curve_data, F64(i)});
  const GeometryBuilder curves = ScanContents(Concat({
      Container("2C4C", {Container("384A", {EntityId(40)}), Record("2D4C", curve_data)}),
      Container("2C4C", {Container("384A", {EntityId(41)}), Record("2D4C", Bytes(120))}),
      Container("2C4C", {EntityId(42), Record("2D4C", curve_data)}),
  }));
  // Each value equals its place in the record, so the gaps show that the 7th and the 14th double
  // are skipped. Curve 42 is missing because its id isn't inside a 384A record.
  EXPECT_EQ(curves.arc_curves,
            (std::map<int64_t, RawArcCurve>{{40, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16}}}));
  // Unlike a vertex, a curve that is dropped doesn't leave its id behind.
  EXPECT_EQ(curves.entity_ids, (std::map<int64_t, int64_t>{{40, 40}}));
}

TEST(SkpContents, Faces) {
  const Bytes matrix = Doubles({1, 2, 3, 4, 5, 6, 7, 8, 9});
  struct Case {
    const char* name;
    Bytes children;
    RawFace face;
  };
  // A reversed flag of 0 gives direction 1, and a flag of 1 gives -1. The layer bytes 2C 01 are
  // 0x012C, kept as the text "300". Flags 0x21 set bits 0 (hidden) and 5 and clear bits 1 and 2,
  // while 0x06 sets just bits 1 and 2 and leaves the face equal to a new one. A texture matrix
  // needs nine doubles, 72 bytes, so 64 bytes give none.
  const Case cases[] = {
      {"new face", {}, {}},
      {"normal of 24 bytes", Record("AD0D", Doubles({0, 1, 0})), {.normal = {0, 1, 0}}},
      {"normal too short", Record("AD0D", Doubles({0, 1})), {}},
      {"loops in order, a use without direction dropped, an empty loop dropped",
       Container("AE0D", {Container("9411", {Use(1, 0), Use(2, std::nullopt), Use(3, 1)}),
                          Container("9411", {Use(std::nullopt, 0)}), Container("9411", {Use(4, 0)})}),
       {.loops = {{{1, 1}, {3, -1}}, {{4, 1}}}}},
      {"last id and direction of a use",
       Container("AE0D", {Container("9411", {Record("A00F", Concat({
                                                                Number("A10F", 1),
                                                                Number("A20F", 1),
                                                                Number("A10F", 2),
                                                                Number("A20F", 0),
                                                            }))})}),
       {.loops = {{{2, 1}}}}},
      {"element data",
       Concat({Container("D007", {Number("D107", 5), Record("D207", Bytes{0x2C, 0x01}), Number("D307", 0x21)}),
               Number("AF0D", 6)}),
       {.front_material_id = 5,
        .back_material_id = 6,
        .hidden = true,
        .layer = "300",
        .flag_bit5 = true,
        .flag_bit1 = false,
        .flag_bit2 = false}},
      {"flags bits 1 and 2", Container("D007", {Number("D307", 0x06)}), {}},
      {"front texture only",
       Container("D007", {Record("DC05", TextureChain({{"1127", matrix}}))}),
       {.front_texture_matrix = {{1, 2, 3, 4, 5, 6, 7, 8, 9}}}},
      {"both textures",
       Container("D007",
                 {Record("DC05", TextureChain({{"1127", matrix}, {"1227", Doubles({9, 8, 7, 6, 5, 4, 3, 2, 1})}}))}),
       {.front_texture_matrix = {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, .back_texture_matrix = {{9, 8, 7, 6, 5, 4, 3, 2, 1}}}},
      {"matrix of 64 bytes", Container("D007", {Record("DC05", TextureChain({{"1127", Bytes(64)}}))}), {}},
      {"a later header without the chain clears both",
       Container("D007", {Record("DC05", TextureChain({{"1127", matrix}})), Record("DC05", Record("0100", "x"))}),
       {}},
      {"attributes of the header",
       Container("D007", {Record("DC05", Dictionary("d", "k", "v"))}),
       {.attributes = {{"d", {{"k", {.kind = ParsedAttribute::kText, .text = "v"}}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The id stands directly in the face, so it is found before anything that a case nests deeper.
    const Bytes face = Container("AC0D", {EntityId(20), c.children});
    const GeometryBuilder contents = ScanContents(face);
    ASSERT_EQ(contents.faces.size(), 1u);
    EXPECT_EQ(contents.faces.at(20), c.face);
    EXPECT_EQ(contents.entity_ids, (std::map<int64_t, int64_t>{{20, 20}}));
  }
  // A later face of the same id replaces every field.
  const GeometryBuilder twice =
      ScanContents(Concat({Container("AC0D", {EntityId(20), Number("AF0D", 6)}), Container("AC0D", {EntityId(20)})}));
  // The back material 6 of the first record is gone; nothing is merged from the earlier face.
  EXPECT_EQ(twice.faces.at(20), RawFace{});
  // A face is stored under its id, so one without an id is dropped even though its normal is
  // complete.
  EXPECT_TRUE(ScanContents(Container("AC0D", {Record("AD0D", Doubles({0, 1, 0}))})).faces.empty());
}

TEST(SkpContents, Instances) {
  Bytes transform;
  for (int i = 0; i < 13; ++i) transform = Concat({transform, F64(i)});
  // The first three groups of a GUID (4, 2 and 2 bytes) are stored little-endian and the last
  // eight bytes in order. The bytes are laid out so that the correct text counts up from 00 to 0F.
  const Bytes guid = {0x03, 0x02, 0x01, 0x00, 0x05, 0x04, 0x07, 0x06, 8, 9, 10, 11, 12, 13, 14, 15};
  const Bytes instance =
      Container("6419", {Record("6519", "Window"), Record("6619", transform), Number("6719", 77), Record("6819", guid),
                         Container("D007", {Record("DC05", Concat({Record("DE05", Bytes{0xAB, 0x01}),
                                                                   Dictionary("dynamic_attributes", "lenx", "12"),
                                                                   Dictionary("other", "k", "v")})),
                                            Number("D107", 5), Number("D207", 3), Number("D307", 0x01)})});
  // Everything here is unusable: 12 doubles where 13 are needed, 15 bytes of GUID instead of 16,
  // an empty name and no id.
  const Bytes bare = Container("6419", {Record("6619", Bytes(96)), Record("6819", Bytes(15)), Record("6519", "")});
  const Bytes at_zero = Concat({Container("F701", {instance}), bare});
  const GeometryBuilder contents = ScanContents(at_zero);
  ASSERT_EQ(contents.instances.size(), 2u);
  const RawInstance& first = contents.instances[0];
  // The same two bytes are read in two ways: as hex text in file order, AB01, and below as a
  // little-endian number, 0x01AB.
  EXPECT_EQ(first.id, "AB01");
  // The offset counts from the start of the scanned bytes, so it is the 6-byte header of the F701
  // record around the instance.
  EXPECT_EQ(first.record_offset, 6u);
  EXPECT_EQ(first.entity_id, 0x01AB);
  EXPECT_EQ(first.definition_guid, "000102030405060708090A0B0C0D0E0F");
  EXPECT_EQ(first.name, "Window");
  EXPECT_EQ(first.definition_id, 77);
  EXPECT_EQ(first.material_id, 5);
  EXPECT_EQ(first.layer, "3");
  ASSERT_EQ(first.transform.size(), 13u);
  EXPECT_EQ(first.transform[12], 12.0);
  // The entries of "dynamic_attributes" are copied here as plain text, but the dictionary also
  // stays in the attributes with the other one.
  EXPECT_EQ(first.dynamic_attributes, (std::map<std::string, std::string>{{"lenx", "12"}}));
  EXPECT_EQ(first.attributes.size(), 2u);
  EXPECT_TRUE(first.attributes.contains("dynamic_attributes"));
  EXPECT_TRUE(first.hidden);
  EXPECT_FALSE(first.flag_bit1);

  const RawInstance& second = contents.instances[1];
  // Instances are kept in a list and not by id, so one without an id still counts. Its offset is
  // the first instance plus the 6-byte header around that.
  EXPECT_EQ(second, (RawInstance{.record_offset = static_cast<uint64_t>(instance.size() + 6)}));
}

TEST(SkpContents, ConstructionLinesAndPoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double t1, t2;
    std::optional<Vec3> start, end;
  };
  // An end point is the origin plus t times the direction. From a magnitude of 1e20 on, with
  // either sign, that end is open. NaN must be open too, although every ordering comparison with
  // it is false, so a check for "at least 1e20" alone would let it through.
  const Case cases[] = {
      {"bounded", -5, 2, Vec3{-5, 0, 0}, Vec3{2, 0, 0}},
      {"unbounded start", 1e20, 2, std::nullopt, Vec3{2, 0, 0}},
      {"unbounded end", 0, -1e20, Vec3{0, 0, 0}, std::nullopt},
      {"just below the bound", 9.9e19, nan, Vec3{9.9e19, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GeometryBuilder contents =
        ScanContents(Container("6942", {EntityId(50), Record("6A42", Doubles({0, 0, 0, 1, 0, 0, c.t1, c.t2})),
                                        Container("D007", {Number("D307", 1), Number("D207", 4)})}));
    ASSERT_EQ(contents.guide_lines.size(), 1u);
    EXPECT_EQ(contents.guide_lines[0], (RawGuideLine{.origin = {0, 0, 0},
                                                     .direction = {1, 0, 0},
                                                     .start = c.start,
                                                     .end = c.end,
                                                     .layer = "4",
                                                     .hidden = true,
                                                     .entity_id = 50}));
  }
  const GeometryBuilder contents = ScanContents(Concat({
      Container("6942", {Record("6A42", Bytes(56))}),
      Container("6C42", {Record("6D42", Doubles({1, 2, 3}))}),
      Container("6C42", {Record("6D42", Doubles({1, 2}))}),
  }));
  // Seven doubles are one too few for a line, so nothing is stored.
  EXPECT_TRUE(contents.guide_lines.empty());
  // Guide points need no id: the first is kept with the default one, and the second is dropped for
  // its missing coordinate.
  EXPECT_EQ(contents.guide_points, (std::vector<RawGuidePoint>{{.position = {1, 2, 3}}}));
}

TEST(SkpContents, OnlyUnknownContainersAreSearched) {
  const GeometryBuilder contents = ScanContents(Concat({
      Container("F601", {Container("8813", {Vertex(1, 0, 0, 0)})}),
      Container("AC0D", {EntityId(20), Vertex(2, 0, 0, 0)}),
      Container("6419", {Vertex(3, 0, 0, 0)}),
      Container("7C15", {Vertex(4, 0, 0, 0)}),
  }));
  // Vertices 2 and 3 lie inside a face and an instance, whose records are read for their own
  // fields and not searched for more geometry. The search does go through F601, 8813 and 7C15, at
  // more than one level.
  EXPECT_EQ(contents.vertices, (std::map<int64_t, Vec3>{{1, {0, 0, 0}}, {4, {0, 0, 0}}}));
  EXPECT_EQ(contents.faces.size(), 1u);
  EXPECT_EQ(contents.instances.size(), 1u);
}

}  // namespace
}  // namespace openskp
