// Transform lists, and where vertices and instances sit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "records/detail/Placements.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::F64;
using skpwriter::Record;

// Builds transform lists, small record trees and linked definitions by hand and compares what the
// placement functions make of them with worked-out results. A list holds a 3x3 matrix row by row,
// then a translation, then a scale. The record builders nest: `Header` and `Transform` go into
// `Instance`, and the joined bytes into `ModelTree`, whose tree the two scans walk. World
// transforms are checked on definitions linked by number, in two tests against `ExhaustiveWorld`,
// a plain recursion. The result maps are filled in place, so entries present before a call count
// too.
TransformList Translation(double x, double y, double z) {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z, 1};
}

TEST(SkpTransforms, NormaliseAndCompose) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The thirteenth value multiplies the twelve before it and then becomes 1: 2 * 0.5 = 1 on the
  // diagonal, 1 * 0.5 = 0.5 in the translation.
  EXPECT_EQ(normalize_transform({2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 1, 1, 0.5}),
            (TransformList{1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0.5, 1}));
  const TransformList sixteen = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9};
  // A scale of exactly 1 leaves the list untouched, values 14 to 16 included. With a scale of 2
  // the same list is cut to 13 values.
  EXPECT_EQ(normalize_transform(sixteen), sixteen);
  TransformList scaled = sixteen;
  scaled[12] = 2;
  EXPECT_EQ(normalize_transform(scaled).size(), 13u);
  // NaN is unequal to 1, so it has to take the scaling path and show up in the matrix instead of
  // being passed over.
  EXPECT_TRUE(std::isnan(normalize_transform({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, nan})[0]));
  // A list too short to hold a scale comes back as it is.
  EXPECT_EQ(normalize_transform({1, 2}), (TransformList{1, 2}));

  struct Case {
    const char* name;
    TransformList parent, local, composed;
  };
  // An empty list means no transform, so the other side passes through; two filled lists give 13
  // values. In the rotation row the parent turns (1,0,0) into (0,1,0), which holds only if
  // matrices are read row by row. In the last row the parent's scale first makes its diagonal 2
  // and its translation 2, so x becomes 2 * 1 + 2 = 4.
  const Case cases[] = {
      {"both empty", {}, {}, {}},
      {"empty parent keeps 16 values", {}, sixteen, sixteen},
      {"empty parent normalises 13",
       {},
       {2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 1, 1, 0.5},
       {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0.5, 1}},
      {"empty local keeps 12", {1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0}, {}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0}},
      {"translations add", Translation(10, 0, 0), Translation(0, 5, 0), Translation(10, 5, 0)},
      {"parent of 12 values has scale 1",
       {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0},
       Translation(0, 5, 0),
       Translation(10, 5, 0)},
      {"16 values give 13", sixteen, sixteen, Translation(0, 0, 0)},
      {"rotation turns the local translation",
       {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1},
       Translation(1, 0, 0),
       {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1}},
      {"scales apply before composing",
       {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 2},
       Translation(1, 0, 0),
       {2, 0, 0, 0, 2, 0, 0, 0, 2, 4, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compose_transforms(c.parent, c.local), c.composed);
  }
}

TEST(SkpTransforms, PointsDeterminantsAndNormals) {
  // Twelve values are enough to move a point, the scale then counting as 1. With eleven, as on the
  // next line, the point stays where it is.
  EXPECT_EQ(apply_transform({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}, {1, 1, 1}), (Vec3{2, 3, 4}));
  EXPECT_EQ(apply_transform({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2}, {1, 1, 1}), (Vec3{1, 1, 1}));
  // The scale acts on matrix and translation alike: (2 * 2 + 1) * 0.5 = 2.5.
  EXPECT_EQ(apply_transform({2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 0, 0, 0.5}, {2, 0, 0}), (Vec3{2.5, 0, 0}));

  // Fewer than nine values hold no matrix, and the determinant falls back to 1, that of the
  // identity.
  EXPECT_EQ(transform_determinant({1, 2, 3, 4, 5, 6, 7, 8}), 1.0);
  // The scale of 10 is left out of the determinant: 2 * 3 * 4 = 24.
  EXPECT_EQ(transform_determinant({2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 10}), 24.0);
  EXPECT_EQ(transform_determinant({-1, 0, 0, 0, 1, 0, 0, 0, 1}), -1.0);

  // Scaling x by 2 stretches a normal along x by |d| times the inverse transpose: (1,0,0) -> 4 * (0.5,0,0).
  EXPECT_EQ(transform_normal({2, 0, 0, 0, 2, 0, 0, 0, 1}, {1, 0, 0}), (Vec3{2, 0, 0}));
  // Here d is -4, and |d| times the inverse gives 4 * -0.5 = -2. With the signed d the result
  // would be +2, so this case pins the sign under mirroring.
  EXPECT_EQ(transform_normal({-2, 0, 0, 0, 2, 0, 0, 0, 1}, {1, 0, 0}), (Vec3{-2, 0, 0}));
  // A shear x' = x + y takes the plane x = 0 to the plane x = y.
  EXPECT_EQ(transform_normal({1, 1, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}), (Vec3{1, -1, 0}));
  // A determinant of 0 leaves no inverse. The expected (0,0,1) is the matrix applied to the normal
  // itself; its cofactors would give (0,1,0).
  EXPECT_EQ(transform_normal({1, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 1, 1}), (Vec3{0, 0, 1}));
  EXPECT_EQ(transform_normal({1, 0, 0, 0, 1, 0, 0, 0}, {0, 1, 0}), (Vec3{0, 1, 0}));
}

Bytes Transform(const TransformList& values) {
  Bytes out;
  for (double value : values) out = Concat({out, F64(value)});
  return Record("6619", out);
}
// The DC05 payload is itself a record: tag DE05, a little-endian length of 1, then the id byte.
// Ids become hex keys, so 1 is found under "01".
Bytes Header(uint8_t id) {
  return Record("DC05", Bytes{0xDE, 0x05, 1, 0, 0, 0, id});
}
// Nested instances follow the transform as direct children of the 6419 record. An empty
// `transform` adds no bytes, which makes an instance without a 6619 record.
Bytes Instance(uint8_t id, const Bytes& transform, std::initializer_list<Bytes> inside = {}) {
  Bytes all = Concat({Container("D007", {Header(id)}), transform});
  for (const Bytes& record : inside) all = Concat({all, record});
  return Record("6419", all);
}
// The nodes' payloads stay in `bytes`.
TlvNode ModelTree(const Bytes& bytes) {
  return TlvNode{.tag = "F601", .children = parse_tlv_tree(bytes, 0, bytes.size(), 0)};
}

TEST(SkpPlacements, VertexPositionsByIdKey) {
  const Bytes position = Concat({F64(1), F64(2), F64(3)});
  // Only a position of exactly 24 bytes counts: vertex 8 has 25 and vertex 9 has 23, and neither
  // is expected. Id 5 occurs twice, and the later position replaces the zeros. The innermost
  // vertex has an empty header and lands under the empty key.
  const Bytes model = Concat({
      Container("C409", {Record("DC05", Bytes{0xDE, 0x05, 4, 0, 0, 0, 7, 0, 0, 0}), Record("C509", position)}),
      Container("C409", {Header(8), Record("C509", Concat({position, Bytes{0}}))}),
      Container("C409", {Header(9), Record("C509", Bytes(23))}),
      Container("C409", {Header(5), Record("C509", Concat({F64(0), F64(0), F64(0)}))}),
      Container("F701", {Container("C409", {Header(5), Record("C509", position),
                                            Container("C409", {Record("DC05", ""), Record("C509", position)})})}),
  });
  const TlvNode tree = ModelTree(model);
  VertexPositions positions;
  scan_vertex_positions(tree, positions);
  EXPECT_EQ(positions, (VertexPositions{{"07000000", {1, 2, 3}}, {"05", {1, 2, 3}}, {"", {1, 2, 3}}}));
}

TEST(SkpPlacements, InstanceTransformsAlongTheTree) {
  // Instance 2 adds its own (0,5,0) to the (10,0,0) around it, and instance 3, having no
  // transform, inherits the sum. The 96-byte transform of instance 4 counts as none. The last 6419
  // record has no id, so it gets no entry, yet its transform still reaches instance 6.
  const Bytes model = Concat({
      Instance(
          1, Transform(Translation(10, 0, 0)),
          {Instance(2, Transform(Translation(0, 5, 0)), {Instance(3, {})}), Instance(4, Record("6619", Bytes(96)))}),
      Instance(5, Transform(Translation(0, 5, 0))),
      Record("6419", Concat({Transform(Translation(1, 0, 0)), Instance(6, {})})),
  });
  const TlvNode tree = ModelTree(model);
  InstanceTransforms transforms{{"09", {1}}};
  scan_instance_transforms(tree, transforms);
  EXPECT_EQ(transforms, (InstanceTransforms{{"01", Translation(10, 0, 0)},
                                            {"02", Translation(10, 5, 0)},
                                            {"03", Translation(10, 5, 0)},
                                            {"04", Translation(10, 0, 0)},
                                            {"05", Translation(0, 5, 0)},
                                            {"06", Translation(1, 0, 0)},
                                            {"09", {1}}}));
}

// Every path walked, as the plain recursion does: the reference that the single walk per definition must match.
void ExhaustiveWorld(const RawDefinition& definition, const RawDefinitions& definitions, const TransformList& parent,
                     uint32_t depth, InstanceTransforms& transforms) {
  // The root is depth 0, so definitions are entered down to depth 64 and their instances are still
  // recorded there.
  if (depth > 64) return;
  for (const RawInstance& instance : definition.contents.instances) {
    const TransformList world = instance.transform.empty() ? parent : compose_transforms(parent, instance.transform);
    // An id met again overwrites the earlier value, so the last path walked wins. The single walk
    // has to reproduce this order, not just the set of ids.
    if (!instance.id.empty()) transforms[instance.id] = world;
    if (instance.definition_id) {
      if (const auto found = definitions.find(*instance.definition_id); found != definitions.end()) {
        ExhaustiveWorld(found->second, definitions, world, depth + 1, transforms);
      }
    }
  }
}

RawInstance Placed(std::string id, std::optional<int64_t> definition, TransformList transform) {
  return {.id = std::move(id), .definition_id = definition, .transform = std::move(transform)};
}

TEST(SkpPlacements, WorldTransformsMatchTheWalkOfEveryPath) {
  std::mt19937 random(48);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Definitions place only definitions of higher numbers: shared, but acyclic. Some ids repeat on purpose.
    const int count = 1 + static_cast<int>(random() % 9);
    RawDefinitions definitions;
    // All definitions exist before any is filled, so the loop over the map below does not add to
    // it while iterating.
    for (int d = 1; d <= count; ++d) definitions[d].id = d;
    RawDefinition root;
    const auto fill = [&](RawDefinition& definition, int from) {
      const int instances = static_cast<int>(random() % 4);
      for (int i = 0; i < instances; ++i) {
        // Targets start one above the placing definition, which rules out cycles. They can also
        // exceed `count`; such an instance gets a transform but leads nowhere.
        const int target = from + 1 + static_cast<int>(random() % (count + 2));
        const std::string id = random() % 5 == 0 ? "" : std::to_string(random() % 12);
        TransformList transform;
        if (random() % 3 != 0) transform = Translation(random() % 7, random() % 5, 0);
        if (random() % 5 == 0) transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 2};
        definition.contents.instances.push_back(
            Placed(id, random() % 6 == 0 ? std::nullopt : std::optional<int64_t>(target), transform));
      }
    };
    fill(root, 0);
    for (auto& [id, definition] : definitions) fill(definition, static_cast<int>(id));
    // "old" is not an id that `fill` can produce and must survive, while "3" may be overwritten.
    // Both maps start alike, so the comparison covers this as well.
    InstanceTransforms expected{{"old", {1}}, {"3", {2}}};
    InstanceTransforms composed = expected;
    ExhaustiveWorld(root, definitions, {}, 0, expected);
    compose_instance_world(root, definitions, composed);
    EXPECT_EQ(composed, expected);
  }
}

TEST(SkpPlacements, WorldTransformsOfAChainDeeperThanTheLimit) {
  // A chain of 150 definitions, reached deep first in the single walk and then again from higher up, which reaches
  // further down.
  RawDefinitions definitions;
  for (int d = 1; d <= 150; ++d) {
    definitions[d].contents.instances.push_back(Placed("i" + std::to_string(d), d + 1, Translation(1, 0, 0)));
  }
  RawDefinition root;
  // Through "shallow", definition 30 is at depth 1 and definition 93 at depth 64. The later "deep"
  // path ends at definition 64, so it overwrites i30 to i64, while i65 to i93 keep the values of
  // the first path.
  root.contents.instances = {Placed("shallow", 30, Translation(0, 2, 0)), Placed("deep", 1, Translation(0, 1, 0))};
  InstanceTransforms expected, composed;
  ExhaustiveWorld(root, definitions, {}, 0, expected);
  compose_instance_world(root, definitions, composed);
  EXPECT_EQ(composed, expected);
  EXPECT_TRUE(composed.contains("i93"));
  EXPECT_FALSE(composed.contains("i94"));
}

TEST(SkpPlacements, DefinitionsPlacingThemselvesAreEnteredOnce) {
  RawDefinitions definitions;
  definitions[1].id = 1;
  // "a" and "b" lead straight back to definition 1, and "c" does so by way of definition 2.
  definitions[1].contents.instances = {Placed("a", 1, Translation(1, 0, 0)), Placed("b", 1, Translation(0, 1, 0)),
                                       Placed("c", 2, {})};
  definitions[2].id = 2;
  definitions[2].contents.instances = {Placed("d", 1, Translation(0, 0, 1))};
  RawDefinition root;
  root.contents.instances = {Placed("top", 1, Translation(5, 0, 0))};
  InstanceTransforms transforms;
  compose_instance_world(root, definitions, transforms);  // the walk of every path would take about 2^65 steps
  EXPECT_EQ(transforms, (InstanceTransforms{{"top", Translation(5, 0, 0)},
                                            {"a", Translation(6, 0, 0)},
                                            {"b", Translation(5, 1, 0)},
                                            {"c", Translation(5, 0, 0)},
                                            {"d", Translation(5, 0, 1)}}));
  InstanceTransforms alone;
  // The starting definition counts as entered too: going in again through "a" would move it to
  // (2,0,0). "c" stays empty because neither it nor anything above it has a transform.
  compose_instance_world(definitions.at(1), definitions, alone);
  EXPECT_EQ(alone,
            (InstanceTransforms{
                {"a", Translation(1, 0, 0)}, {"b", Translation(0, 1, 0)}, {"c", {}}, {"d", Translation(0, 0, 1)}}));
}

}  // namespace
}  // namespace openskp
