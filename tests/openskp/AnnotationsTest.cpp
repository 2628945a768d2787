// Text labels and dimensions placed in the drawing context that holds them, and section planes per context.
#include <gtest/gtest.h>

#include <stdexcept>

#include "records/detail/Annotations.h"
#include "records/detail/SectionPlanes.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::EntityId;
using skpwriter::F64;
using skpwriter::Le32;
using skpwriter::PropertyRecord;
using skpwriter::Record;
using skpwriter::ToBytes;

// Identity rotation and unit scale, so a placed x is simply the vertex x plus the translations
// applied to it.
TransformList Translation(double x) {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, 0, 1};
}
// With an empty path the 21502 record is left out altogether, which differs from AnchorsTest's
// case of a 21502 record that is present but empty.
Bytes VertexAnchor(const Bytes& path) {
  Bytes reference = PropertyRecord(21501, {0x07});
  if (!path.empty()) reference = Concat({reference, PropertyRecord(21502, path)});
  return PropertyRecord(21000, PropertyRecord(21003, PropertyRecord(21500, reference)));
}
// Kind 1 marks a literal point, which needs no vertex table or transforms to resolve.
Bytes LiteralAnchor(double x) {
  return PropertyRecord(
      21000, Concat({PropertyRecord(21001, Le32(1)), PropertyRecord(21002, Concat({F64(x), F64(0), F64(0)}))}));
}
// An empty anchor still writes a 22004 record, only without payload; such a label is decoded and
// kept with no point. Properties in `more` follow the anchor.
Bytes Text(std::string_view label, const Bytes& anchor, const Bytes& more = {}) {
  return Record("F055", Concat({PropertyRecord(22001, ToBytes(label)), PropertyRecord(22004, anchor), more,
                                PropertyRecord(9, Bytes(20))}));
}
// Both ends sit at the same x, so checking the start is enough to tell which dimension was stored.
Bytes Dimension(double x) {
  return Record("CC5B", Concat({PropertyRecord(23501, LiteralAnchor(x)), PropertyRecord(23502, LiteralAnchor(x))}));
}
// The entity id comes first and ties the listed records to the entry of the same number in
// RawParsed::definitions; the records are appended to the payload one after another without a
// count.
Bytes ListedDefinition(uint8_t id, std::initializer_list<Bytes> records) {
  Bytes payload = EntityId(id);
  for (const Bytes& record : records) payload.insert(payload.end(), record.begin(), record.end());
  return Record("7C15", payload);
}
Bytes DefinitionList(std::initializer_list<Bytes> definitions) {
  return Container("F901", {Container("7017", {Container("7117", definitions)})});
}

RawDefinition Placing(int64_t id, std::vector<RawInstance> instances) {
  RawDefinition definition{.id = id};
  definition.contents.instances = std::move(instances);
  return definition;
}

// Definition 1 places definition 2 as instance 0A, 100 along x; the root places it 1000 along x.
RawParsed TwoDefinitions() {
  RawParsed parsed;
  // Instance 0A is also a key of the world transforms in the placement test, there with 1000. The
  // two amounts differ so that an x of 101 or 1001 tells which table placed the text.
  parsed.definitions[1] = Placing(1, {{.id = "0A", .definition_id = 2, .transform = Translation(100)}});
  parsed.definitions[2] = Placing(2, {});
  return parsed;
}

// Reads -1 for a text without a point, a value that none of the expected placed points has.
std::vector<double> AnchorXs(const std::vector<RawText>& texts) {
  std::vector<double> xs;
  for (const RawText& text : texts) xs.push_back(text.anchor_point ? (*text.anchor_point)[0] : -1);
  return xs;
}

TEST(SkpAnnotations, PlacedByTheirDefinition) {
  const VertexPositions vertices = {{"07", {1, 2, 3}}};
  const InstanceTransforms world = {{"0A", Translation(1000)}};
  // The texts cover four homes: the model's top level, two known definitions, a definition 3 that
  // has no entry in the parsed table, and the root record F601.
  const Bytes model = Concat({
      Text("root", VertexAnchor({1, 0x0A})),
      DefinitionList({ListedDefinition(1, {Text("own path", VertexAnchor({1, 0x0A})), Text("no path", VertexAnchor({})),
                                           Dimension(4)}),
                      ListedDefinition(2, {Dimension(5), Text("missing", {})}),
                      ListedDefinition(3, {Text("unknown definition", VertexAnchor({}))})}),
      Container("F601", {Text("in the root record", VertexAnchor({1, 0x0B})), Dimension(6)}),
  });
  RawParsed parsed = TwoDefinitions();
  // Definitions must be filled in before the scan, since their instances supply the local
  // transforms. For the root, "root" follows 0A through the world table to 1 + 1000 = 1001; the
  // text of unknown definition 3 has no path and the one in F601 names the unplaced 0B, so both
  // stay at 1.
  scan_annotations(model, vertices, world, parsed);

  // The first text takes 0A from its own definition's instances, 1 + 100 = 101, and not from the
  // world table; the second has no path and keeps the vertex's x.
  EXPECT_EQ(AnchorXs(parsed.definitions[1].contents.texts), (std::vector<double>{101, 1}));
  ASSERT_EQ(parsed.definitions[1].contents.dimensions.size(), 1u);
  EXPECT_EQ(parsed.definitions[1].contents.dimensions[0].start, (Vec3{4, 0, 0}));
  ASSERT_EQ(parsed.definitions[2].contents.texts.size(), 1u);
  EXPECT_EQ(parsed.definitions[2].contents.texts[0].anchor_point, std::nullopt);  // stored without a point
  EXPECT_EQ(parsed.definitions[2].contents.dimensions.size(), 1u);
  // Outside every known definition: the world transforms and the root.
  EXPECT_EQ(AnchorXs(parsed.root.contents.texts), (std::vector<double>{1001, 1, 1}));
  ASSERT_EQ(parsed.root.contents.dimensions.size(), 1u);
  EXPECT_EQ(parsed.root.contents.dimensions[0].start, (Vec3{6, 0, 0}));
}

TEST(SkpAnnotations, TextFields) {
  const VertexPositions vertices = {{"07", {1, 2, 3}}};
  const Bytes anchor = VertexAnchor({});
  struct Case {
    const char* name;
    Bytes more;
    RawText text;
  };
  // A field of the wrong size is passed over on its own and leaves its neighbours intact: the
  // 1-byte kind is dropped while the style beside it is read. The screen position needs both
  // coordinates, so a bad y discards a good x too. Layer ids are little-endian and kept as decimal
  // text: bytes 5, 1 give 5 + 1 * 256 = 261.
  const Case cases[] = {
      {"defaults", {}, {.label = "t", .anchor_point = Vec3{1, 2, 3}}},
      {"kind, style and leader",
       Concat({PropertyRecord(22013, Le32(5)), PropertyRecord(22010, Le32(1)), PropertyRecord(22012, {0})}),
       {.label = "t", .anchor_point = Vec3{1, 2, 3}, .kind = 5, .style = 1, .show_leader = false}},
      {"sizes other than 4 and 1 keep the defaults",
       Concat({PropertyRecord(22013, {5}), PropertyRecord(22010, Le32(1)), PropertyRecord(22012, {0, 0})}),
       {.label = "t", .anchor_point = Vec3{1, 2, 3}, .style = 1}},
      {"screen position",
       Concat({PropertyRecord(22002, F64(3)), PropertyRecord(22003, F64(4))}),
       {.label = "t", .anchor_point = Vec3{1, 2, 3}, .screen_position = std::array<double, 2>{3, 4}}},
      {"screen y of 4 bytes",
       Concat({PropertyRecord(22002, F64(3)), PropertyRecord(22003, Le32(4))}),
       {.label = "t", .anchor_point = Vec3{1, 2, 3}}},
      {"text point",
       PropertyRecord(22005, Concat({F64(7), F64(8), F64(9)})),
       {.label = "t", .anchor_point = Vec3{1, 2, 3}, .text_point = Vec3{7, 8, 9}}},
      {"drawing element",
       PropertyRecord(2000, Concat({PropertyRecord(1500, PropertyRecord(1502, {4})), PropertyRecord(2002, {5, 1}),
                                    PropertyRecord(2003, {1})})),
       {.label = "t", .hidden = true, .layer = "261", .anchor_point = Vec3{1, 2, 3}, .entity_id = 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes record = Text("t", anchor, c.more);
    // The decoder takes the payload alone, so the 6 bytes in front of it are cut off. The record
    // must stay in a local variable while the span over it is in use.
    EXPECT_EQ(decode_text_label(ByteSpan(record).subspan(6), vertices, {}), c.text);
  }
  // The label is not valid UTF-8, yet its bytes have to come through unchanged: decoding neither
  // rejects nor replaces them.
  const Bytes bytes_label = Text("\xFF\xFE", anchor);
  EXPECT_EQ(decode_text_label(ByteSpan(bytes_label).subspan(6), vertices, {}).label, "\xFF\xFE");
}

TEST(SkpAnnotations, WideLayerIdEndsTheScanKeepingEarlierRecords) {
  // Nine bytes are one more than a 64-bit id can hold.
  const Bytes wide = PropertyRecord(2000, PropertyRecord(2002, Bytes(9, 1)));
  const Bytes model =
      Concat({Text("first", LiteralAnchor(1)), Text("wide", LiteralAnchor(2), wide), Text("after", LiteralAnchor(3))});
  RawParsed parsed;
  // The scan stores each label as it goes, so the exception leaves a partial result behind:
  // "first" is kept, while "wide" and the valid "after" are both absent. A caller that catches it
  // must expect this.
  EXPECT_THROW(scan_annotations(model, {}, {}, parsed), std::overflow_error);
  EXPECT_EQ(AnchorXs(parsed.root.contents.texts), (std::vector<double>{1}));
}

TEST(SkpAnnotations, SelfPlacingDefinitionsComposeOnce) {
  RawParsed parsed;
  // The definition contains itself twice, so following its instances without a stop would never
  // end. Each key has to be composed a single time, giving x = 1 and x = 2.
  std::vector<RawInstance> twice = {{.id = "0A", .definition_id = 1, .transform = Translation(1)},
                                    {.id = "0B", .definition_id = 1, .transform = Translation(2)}};
  parsed.definitions[1] = Placing(1, twice);
  const Bytes model =
      DefinitionList({ListedDefinition(1, {Text("a", VertexAnchor({1, 0x0A})), Text("b", VertexAnchor({1, 0x0B}))})});
  // The vertex lies at the origin, so the resulting x is the composed translation alone.
  scan_annotations(model, {{"07", {0, 0, 0}}}, {}, parsed);
  EXPECT_EQ(AnchorXs(parsed.definitions[1].contents.texts), (std::vector<double>{1, 2}));
}

TEST(SkpAnnotations, InstancePathSearch) {
  const Bytes path = PropertyRecord(21502, {1, 2});
  struct Case {
    const char* name;
    Bytes bytes;
    bool found;
  };
  // A range counts only if it reads as properties right up to its end, so one stray byte or a zero
  // tag hides a path that is plainly there. The same holds for each nested payload on the way
  // down. The depth limit bounds the recursion: a path inside 64 wrappers is found, inside 65 it
  // is not.
  const Case cases[] = {
      {"empty", {}, false},
      {"at the top", Concat({PropertyRecord(5, {}), path}), true},
      {"nested in any payload", PropertyRecord(5, PropertyRecord(6, path)), true},
      {"behind a short tail", Concat({path, Bytes{1}}), false},
      {"behind a zero tag", Concat({PropertyRecord(0, {}), path}), false},
      {"in a payload that is no sequence", PropertyRecord(5, Concat({path, Bytes{1}})), false},
      {"64 levels down", skpwriter::Nested("0500", 64, path), true},
      {"65 levels down", skpwriter::Nested("0500", 65, path), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments after the bytes are the start and end of the range and the starting depth,
    // which the 64-level limit is counted from.
    EXPECT_EQ(contains_instance_path(c.bytes, 0, c.bytes.size(), 0), c.found);
  }
}

// The plane is a normal of three doubles and then a distance, 4 * 8 = 32 bytes. Passing 24 as
// `plane_bytes` cuts off the distance; the resize must come before the record is built, so that
// its length matches the shortened payload.
Bytes SectionPlane(uint8_t id, double distance, const Bytes& more = {}, size_t plane_bytes = 32) {
  Bytes plane = Concat({F64(0), F64(0), F64(1), F64(distance)});
  plane.resize(plane_bytes);
  return Record("5C44", Concat({PropertyRecord(17501, plane), EntityId(id), more}));
}

// The planes in these tests differ mainly in distance, which therefore serves to identify them and
// their order.
std::vector<double> Distances(const std::vector<RawSectionPlane>& planes) {
  std::vector<double> distances;
  for (const RawSectionPlane& plane : planes) distances.push_back(plane.distance);
  return distances;
}

TEST(SkpSectionPlanes, Holders) {
  const auto holder = [](std::initializer_list<Bytes> children) { return Container("8813", children); };
  struct Case {
    const char* name;
    Bytes records;
    std::vector<double> distances;
    std::vector<bool> active;
  };
  // A plane is active if its id equals the last 9413 value in its holder. In the 9-byte case both
  // the value's bytes and the plane's id are zero, so an active plane would mean that the
  // oversized value had been read. A dropped plane leaves no gap in the list, and holders are
  // looked for at the top level of the range only.
  const Case cases[] = {
      {"the last active id wins",
       holder({Record("9413", Le32(1)), Record("9413", Le32(2)),
               Container("9313", {SectionPlane(1, 1), SectionPlane(2, 2)})}),
       {1, 2},
       {false, true}},
      {"an active id of 9 bytes is ignored",
       holder({Record("9413", Bytes(9, 0)), Container("9313", {SectionPlane(0, 1)})}),
       {1},
       {false}},
      {"a plane of 24 bytes is dropped",
       holder({Container("9313", {SectionPlane(1, 1, {}, 24), SectionPlane(2, 2)})}),
       {2},
       {false}},
      {"two lists and two holders in file order",
       Concat({holder({Container("9313", {SectionPlane(1, 1)}), Container("9313", {SectionPlane(2, 2)})}),
               holder({Container("9313", {SectionPlane(3, 3)})})}),
       {1, 2, 3},
       {false, false, false}},
      {"a holder nested deeper is not read",
       Container("1111", {holder({Container("9313", {SectionPlane(1, 1)})})}),
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeometryBuilder contents;
    scan_section_plane_range(c.records, 0, c.records.size(), contents);
    EXPECT_EQ(Distances(contents.section_planes), c.distances);
    // Built in the same order as the distances, so position i in both lists speaks of the same
    // plane.
    std::vector<bool> active;
    for (const RawSectionPlane& plane : contents.section_planes) active.push_back(plane.active);
    EXPECT_EQ(active, c.active);
  }
}

TEST(SkpSectionPlanes, Fields) {
  // The expected entity_id of 6 comes from 1502 inside this element, not from the id that
  // SectionPlane writes. The second plane shows the difference: it has id 1 but no element, and
  // its entity_id stays at the default.
  const Bytes element = PropertyRecord(2000, Concat({PropertyRecord(1500, PropertyRecord(1502, {6})),
                                                     PropertyRecord(2002, {3}), PropertyRecord(2003, {1})}));
  const Bytes records = Container(
      "8813",
      {Container(
          "9313",
          {SectionPlane(1, 5,
                        Concat({PropertyRecord(17502, ToBytes("cut")), PropertyRecord(17503, ToBytes("A")), element})),
           SectionPlane(1, 6), SectionPlane(1, 7, PropertyRecord(2000, PropertyRecord(2002, Bytes(9, 1))))})});
  GeometryBuilder contents;
  scan_section_plane_range(records, 0, records.size(), contents);
  // All three planes survive, the one with the 9-byte layer id included. This is unlike text
  // labels, where the same id throws and ends the scan.
  ASSERT_EQ(contents.section_planes.size(), 3u);
  EXPECT_EQ(contents.section_planes[0], (RawSectionPlane{.normal = {0, 0, 1},
                                                         .distance = 5,
                                                         .name = "cut",
                                                         .symbol = "A",
                                                         .hidden = true,
                                                         .entity_id = 6,
                                                         .layer = "3"}));
  EXPECT_EQ(contents.section_planes[1], (RawSectionPlane{.normal = {0, 0, 1}, .distance = 6}));
  EXPECT_EQ(contents.section_planes[2].layer, "");  // a wide layer id is ignored
}

TEST(SkpSectionPlanes, DefinitionsThenTheRoot) {
  const auto holder = [](double distance) {
    return Container("8813", {Container("9313", {SectionPlane(1, distance)})});
  };
  RawParsed parsed = TwoDefinitions();
  // The root's holder stands before the definitions in the bytes, and all three planes share id 1,
  // so only the enclosing record can decide where each plane goes.
  const Bytes model =
      Record("F401", Concat({Container("F601", {holder(3)}),
                             DefinitionList({ListedDefinition(1, {holder(1)}), ListedDefinition(2, {holder(2)})})}));
  scan_section_planes(model, parsed);
  EXPECT_EQ(Distances(parsed.definitions[1].contents.section_planes), (std::vector<double>{1}));
  EXPECT_EQ(Distances(parsed.definitions[2].contents.section_planes), (std::vector<double>{2}));
  EXPECT_EQ(Distances(parsed.root.contents.section_planes), (std::vector<double>{3}));
}

}  // namespace
}  // namespace openskp
