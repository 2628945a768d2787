// Anchor points: literal points and vertices seen through instance paths.
#include <gtest/gtest.h>

#include "records/detail/Anchors.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::F64;
using skpwriter::Le32;
using skpwriter::Point;
using skpwriter::PropertyRecord;

Bytes Anchor(const Bytes& list) {
  return PropertyRecord(21000, list);
}
// Nests the list as 21000 > 21003 > 21500 and writes no 21001 kind, so each case built with it
// also shows that an anchor without a kind is read as a reference.
Bytes Reference(const Bytes& list) {
  return Anchor(PropertyRecord(21003, PropertyRecord(21500, list)));
}

TEST(SkpAnchors, InstancePathKeys) {
  struct Case {
    const char* name;
    Bytes path;
    std::vector<std::string> keys;
  };
  // A path is a run of segments, each a length byte followed by that many id bytes, and a key is
  // those bytes in upper-case hex in stored order: 2, AB, 01 gives "AB01". A zero length or a
  // length past the end stops the walk but keeps the keys found before it.
  const Case cases[] = {
      {"empty", {}, {}},
      {"two segments", {2, 0xAB, 0x01, 1, 0x07}, {"AB01", "07"}},
      {"zero length stops", {1, 0x07, 0, 1, 0x08}, {"07"}},
      {"segment past the end stops", {1, 0x07, 3, 1, 2}, {"07"}},
      {"starts with zero", {0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(instance_path_keys(c.path), c.keys);
  }
}

TEST(SkpAnchors, ResolvedPoints) {
  const VertexPositions vertices = {{"07", {1, 2, 3}}};
  // The last three numbers before the closing scale of 1 are the translation, so each key moves
  // the vertex along a different axis or amount and the result tells which transform was applied.
  const InstanceTransforms transforms = {
      {"0A", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0, 1}},
      {"0B", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 20, 0, 1}},
      {"0C", {}},
      {"000A", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 30, 1}},
  };
  const Bytes vertex = PropertyRecord(21501, {0x07});
  struct Case {
    const char* name;
    std::optional<Bytes> anchor;
    std::optional<Vec3> point;
  };
  // A path picks one transform and does not chain them: 0A then 0B gives (1, 22, 3), not (11, 22,
  // 3). Unknown keys and empty transforms are skipped, leaving the last usable one. A path that
  // starts with zero has no segments, so all its bytes form a single key: 00 0A finds "000A" and
  // lifts z from 3 to 33.
  const Case cases[] = {
      {"no anchor", std::nullopt, std::nullopt},
      {"no 21000", PropertyRecord(21001, Le32(1)), std::nullopt},
      {"literal", Anchor(Concat({PropertyRecord(21001, Le32(1)), PropertyRecord(21002, Point(4, 5, 6))})),
       Vec3{4, 5, 6}},
      {"literal of 16 bytes",
       Anchor(Concat({PropertyRecord(21001, Le32(1)), PropertyRecord(21002, Bytes(16)), vertex})), std::nullopt},
      {"kind 2 is a reference",
       Anchor(Concat({PropertyRecord(21001, Le32(2)), PropertyRecord(21003, PropertyRecord(21500, vertex))})),
       Vec3{1, 2, 3}},
      {"vertex alone", Reference(vertex), Vec3{1, 2, 3}},
      {"vertex missing", Reference(PropertyRecord(21501, {0x08})), std::nullopt},
      {"no vertex id", Reference(PropertyRecord(21502, {1, 0x0A})), std::nullopt},
      {"empty reference list", Anchor(PropertyRecord(21003, PropertyRecord(21500, {}))), std::nullopt},
      {"empty path", Reference(Concat({vertex, PropertyRecord(21502, {})})), Vec3{1, 2, 3}},
      {"only the first key placed", Reference(Concat({vertex, PropertyRecord(21502, {1, 0x0A, 1, 0x0D})})),
       Vec3{11, 2, 3}},
      {"the last placed key wins", Reference(Concat({vertex, PropertyRecord(21502, {1, 0x0A, 1, 0x0B})})),
       Vec3{1, 22, 3}},
      {"an empty transform is passed over", Reference(Concat({vertex, PropertyRecord(21502, {1, 0x0A, 1, 0x0C})})),
       Vec3{11, 2, 3}},
      {"no key placed", Reference(Concat({vertex, PropertyRecord(21502, {1, 0x0D})})), Vec3{1, 2, 3}},
      {"a path starting with zero is one key", Reference(Concat({vertex, PropertyRecord(21502, {0, 0x0A})})),
       Vec3{1, 2, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::vector<uint8_t>> anchor = c.anchor;
    EXPECT_EQ(resolve_anchor_point(anchor, vertices, transforms), c.point);
  }
}

}  // namespace
}  // namespace openskp
