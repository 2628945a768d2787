// Records found by their tag bytes, and the dimensions decoded from them.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "records/detail/Dimensions.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::F64;
using skpwriter::Le32;
using skpwriter::Point;
using skpwriter::PropertyRecord;
using skpwriter::Record;

// Tests two layers: finding records by their tag bytes at any offset, and decoding the dimensions
// found that way. The helpers nest property records into anchors, either a literal point or a
// vertex reached through a path of instances, and Dimension wraps them under the tag CC5B. The
// first tests check the acceptance rules one by one and then compare the fast search with a plain
// walk over random bytes. The later ones decode fixed records and expect decode_dimension and
// scan_dimensions to agree.
Bytes LiteralAnchor(double x, double y, double z) {
  return PropertyRecord(21000, Concat({PropertyRecord(21001, Le32(1)), PropertyRecord(21002, Point(x, y, z))}));
}
// The path is a row of one-byte instance ids; an empty one leaves the vertex where it is stored.
Bytes VertexAnchor(uint8_t vertex, const Bytes& path) {
  return PropertyRecord(
      21000, PropertyRecord(
                 21003, PropertyRecord(21500, Concat({PropertyRecord(21501, {vertex}), PropertyRecord(21502, path)}))));
}
Bytes Dimension(const Bytes& properties) {
  return Record("CC5B", properties);
}
Bytes Literal(double x) {
  return LiteralAnchor(x, 0, 0);
}

TEST(SkpRecordCandidates, PayloadRules) {
  const CandidateKind kind{{0xCC, 0x5B}, 23501, 23502};
  // Each empty property is a bare 6-byte header, so the pair takes 12 bytes. One more header and
  // 22 bytes of content make 40, the smallest payload accepted, and 21 make 39. The cases with a
  // missing key, a zero tag and a short tail also come to 40 bytes, so size isn't what rules them
  // out.
  const Bytes keys = Concat({PropertyRecord(23501, {}), PropertyRecord(23502, {})});
  struct Case {
    const char* name;
    Bytes record;
    bool candidate;
  };
  const Case cases[] = {
      {"39 bytes", Dimension(Concat({keys, PropertyRecord(1, Bytes(21))})), false},
      {"40 bytes", Dimension(Concat({keys, PropertyRecord(1, Bytes(22))})), true},
      {"a key missing", Dimension(Concat({PropertyRecord(23501, {}), PropertyRecord(1, Bytes(28))})), false},
      {"a zero tag", Dimension(Concat({keys, PropertyRecord(0, Bytes(22))})), false},
      {"a short tail", Dimension(Concat({keys, PropertyRecord(1, Bytes(20)), Bytes(2)})), false},
      {"a record past the payload", Concat({Record("CC5B", Concat({keys, Le32(0x0101), Le32(40)})), Bytes(60, 1)}),
       false},
      {"declared past the buffer", Bytes{0xCC, 0x5B, 100, 0, 0, 0}, false},
      {"other tag", Record("CD5B", Concat({keys, PropertyRecord(1, Bytes(22))})), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_record_candidate(c.record, 0, kind), c.candidate);
    const CandidateKind kinds[] = {kind};
    // The search covers the whole buffer, so a rejected case also shows that no other offset in it
    // passes as a candidate.
    EXPECT_EQ(find_record_candidates(c.record, kinds).size(), c.candidate ? 1u : 0u);
  }
}

// Random nestings of records and tag hits, some hits declaring a length that misses their payload by a few bytes,
// some bytes stray: the shared chains must keep exactly the hits that the plain walk of each payload keeps.
class RandomRecords {
 public:
  explicit RandomRecords(unsigned seed) : random_(seed) {}

  // Below depth 4 an item is a hit one time in three, and at depth 4 only plain records are
  // written, which ends the recursion with Hit. The rare stray byte shifts everything behind it,
  // so a walk through the enclosing payload no longer lands on record starts.
  Bytes Sequence(int depth) {
    Bytes bytes;
    const int count = Pick(1, 8);
    for (int i = 0; i < count; ++i) {
      const Bytes item = depth < 4 && Pick(0, 2) == 0 ? Hit(depth) : Plain();
      bytes.insert(bytes.end(), item.begin(), item.end());
      if (Pick(0, 30) == 0) bytes.push_back(static_cast<uint8_t>(random_()));
    }
    return bytes;
  }

 private:
  // Both ends are included, so Pick(0, 2) == 0 is true one time in three.
  int Pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

  Bytes Plain() {
    // 0x55F0 and 0x5BCC are stored as F0 55 and CC 5B, so these plain records begin like hits. The
    // other tags include the required keys, and 0, which a payload must not contain.
    constexpr uint16_t kTags[] = {22001, 22004, 23501, 23502, 0x55F0, 0x5BCC, 7, 0};
    return PropertyRecord(kTags[Pick(0, 7)], Bytes(Pick(0, 10), static_cast<uint8_t>(Pick(0, 255))));
  }

  Bytes Hit(int depth) {
    const bool text = Pick(0, 1) == 0;
    Bytes payload;
    // One payload in three goes without the leading keys, so it usually fails for want of them,
    // though the random records behind may still supply them.
    if (Pick(0, 2) != 0)
      payload = text ? Concat({PropertyRecord(22001, {}), PropertyRecord(22004, {})})
                     : Concat({PropertyRecord(23501, {}), PropertyRecord(23502, {})});
    const Bytes rest = Sequence(depth + 1);
    payload.insert(payload.end(), rest.begin(), rest.end());
    // A quarter of the hits get a length off by up to 7 either way. A payload can be as small as 6
    // bytes, where -7 would give -1; the clamp to 0 below keeps that from turning into a huge
    // unsigned length.
    const int64_t declared = static_cast<int64_t>(payload.size()) + (Pick(0, 3) == 0 ? Pick(-7, 7) : 0);
    return Concat({text ? Bytes{0xF0, 0x55} : Bytes{0xCC, 0x5B},
                   Le32(static_cast<uint32_t>(std::max<int64_t>(declared, 0))), payload});
  }

  std::mt19937 random_;
};

TEST(SkpRecordCandidates, SharedChainsMatchThePlainWalk) {
  const CandidateKind kinds[] = {{{0xF0, 0x55}, 22001, 22004}, {{0xCC, 0x5B}, 23501, 23502}};
  RandomRecords generator(11);
  size_t kept = 0;
  for (int round = 0; round < 400; ++round) {
    const Bytes bytes = generator.Sequence(0);
    std::vector<RecordCandidate> plain;
    // The plain walk tries every offset and every kind, offsets first. The comparison includes the
    // order, so the fast search must return its hits by offset and then by kind. The length is
    // read only after the candidate has been accepted, when its header is known to fit.
    for (uint64_t at = 0; at + 1 < bytes.size(); ++at) {
      for (size_t k = 0; k < std::size(kinds); ++k) {
        if (is_record_candidate(bytes, at, kinds[k])) plain.push_back({at, read_u32(bytes, at + 2), k});
      }
    }
    ASSERT_EQ(find_record_candidates(bytes, kinds), plain) << "round " << round;
    kept += plain.size();
  }
  EXPECT_GT(kept, 200u);  // the generator must reach the accepting paths
}

TEST(SkpDimensions, Decoded) {
  // Ids serve as keys in hexadecimal text, so vertex 7 is "07" and instance 0x0A is "0A". The
  // transform is the identity with a shift of 10 along x, which takes the vertex from (1, 2, 3) to
  // (11, 2, 3).
  const VertexPositions vertices = {{"07", {1, 2, 3}}};
  const InstanceTransforms transforms = {{"0A", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0, 1}}};
  const Bytes anchors = Concat({PropertyRecord(23501, Literal(0)), PropertyRecord(23502, Literal(5))});
  // With a = (0, 0, 1), b = (1, 0, 0) and an offset of 2, kind 1 gives a × b = (0, 1, 0), doubled
  // to (0, 2, 0). Kind 2 gives -b doubled, (-2, 0, 0). If a is missing, kind 1 leaves the offset
  // vector unset and keeps the rest.
  const Bytes vectors = Concat(
      {PropertyRecord(23503, Point(0, 0, 1)), PropertyRecord(23504, Point(1, 0, 0)), PropertyRecord(23506, F64(2))});
  const auto element = [](const Bytes& list) { return PropertyRecord(23000, PropertyRecord(2000, list)); };
  struct Case {
    const char* name;
    Bytes properties;
    std::optional<ScannedDimension> dimension;
  };
  // An anchor that can't be resolved drops the whole dimension, while a malformed offset only
  // falls back to 0. The layer id is read low byte first and kept as decimal text: {5, 1} is 5 +
  // 256 = 261.
  const Case cases[] = {
      {"literal anchors stay as written", anchors, ScannedDimension{.start = {0, 0, 0}, .end = {5, 0, 0}}},
      {"a vertex through the last placed instance",
       Concat({PropertyRecord(23501, VertexAnchor(7, {1, 0x0A})), PropertyRecord(23502, VertexAnchor(7, {}))}),
       ScannedDimension{.start = {11, 2, 3}, .end = {1, 2, 3}}},
      {"a missing vertex drops it",
       Concat({PropertyRecord(23501, VertexAnchor(8, {})), PropertyRecord(23502, Literal(1))}), std::nullopt},
      {"a literal of 16 bytes drops it",
       Concat({PropertyRecord(23501, PropertyRecord(21000, Concat({PropertyRecord(21001, Le32(1)),
                                                                   PropertyRecord(21002, Bytes(16))}))),
               PropertyRecord(23502, Literal(1))}),
       std::nullopt},
      {"kind 1 crosses the vectors", Concat({anchors, vectors, PropertyRecord(23505, Le32(1))}),
       ScannedDimension{.start = {0, 0, 0},
                        .end = {5, 0, 0},
                        .offset = 2,
                        .vector_a = Vec3{0, 0, 1},
                        .vector_b = Vec3{1, 0, 0},
                        .offset_vector = Vec3{0, 2, 0}}},
      {"kind 2 reverses vector b", Concat({anchors, vectors, PropertyRecord(23505, Le32(2))}),
       ScannedDimension{.start = {0, 0, 0},
                        .end = {5, 0, 0},
                        .offset = 2,
                        .vector_a = Vec3{0, 0, 1},
                        .vector_b = Vec3{1, 0, 0},
                        .offset_vector = Vec3{-2, 0, 0}}},
      {"kind 1 without vector a",
       Concat({anchors, PropertyRecord(23504, Point(1, 0, 0)), PropertyRecord(23506, F64(2)),
               PropertyRecord(23505, Le32(1))}),
       ScannedDimension{.start = {0, 0, 0}, .end = {5, 0, 0}, .offset = 2, .vector_b = Vec3{1, 0, 0}}},
      {"an offset of 4 bytes reads 0", Concat({anchors, PropertyRecord(23506, Le32(7))}),
       ScannedDimension{.start = {0, 0, 0}, .end = {5, 0, 0}}},
      {"layer, hidden flag and entity id",
       Concat({anchors, element(Concat({PropertyRecord(1500, PropertyRecord(1502, {9})), PropertyRecord(2002, {5, 1}),
                                        PropertyRecord(2003, {3})}))}),
       ScannedDimension{.start = {0, 0, 0}, .end = {5, 0, 0}, .layer = "261", .hidden = true, .entity_id = 9}},
      {"an empty layer id", Concat({anchors, element(PropertyRecord(2002, {}))}),
       ScannedDimension{.start = {0, 0, 0}, .end = {5, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three leading bytes put the record at offset 3, so the scan has to find it away from the
    // start and off any alignment.
    const Bytes model = Concat({Bytes{1, 2, 3}, Dimension(c.properties)});
    EXPECT_EQ(decode_dimension(model, 3, vertices, transforms), c.dimension);
    std::vector<ScannedDimension> found;
    if (c.dimension) found.push_back(*c.dimension);
    EXPECT_EQ(scan_dimensions(model, vertices, transforms), found);
  }

  // A layer id of nine bytes is too wide for 64 bits. The scan must pass the exception on and not
  // skip the record as it does an unresolved one.
  const Bytes wide = Dimension(Concat({anchors, element(PropertyRecord(2002, Bytes(9, 1)))}));
  EXPECT_THROW(decode_dimension(wide, 0, vertices, transforms), std::overflow_error);
  EXPECT_THROW(scan_dimensions(wide, vertices, transforms), std::overflow_error);
}

TEST(SkpDimensions, FoundAnywhereInOffsetOrder) {
  const Bytes inner = Dimension(Concat({PropertyRecord(23501, Literal(1)), PropertyRecord(23502, Literal(2))}));
  const Bytes outer = Dimension(
      Concat({PropertyRecord(23501, Literal(3)), PropertyRecord(23502, Literal(4)), PropertyRecord(9, inner)}));
  // The record 1234 ends in a false start: behind its CC 5B the length bytes run CC CC 5B into the
  // next record, which makes over six million and far exceeds the buffer. The search must reject
  // it and still find the real record one byte later.
  const Bytes model = Concat({Record("F601", Concat({Record("1234", Bytes{0xCC, 0x5B, 0xCC}), outer})), inner});
  std::vector<double> starts;
  for (const ScannedDimension& dimension : scan_dimensions(model, {}, {})) starts.push_back(dimension.start[0]);
  // The outer dimension comes first because its tag lies before the nested one. The nested one and
  // its copy at the end are both reported, so neither nesting nor equal content removes a hit.
  EXPECT_EQ(starts, (std::vector<double>{3, 1, 1}));
  EXPECT_TRUE(scan_dimensions(Record("F601", Bytes(64, 7)), {}, {}).empty());
}

}  // namespace
}  // namespace openskp
