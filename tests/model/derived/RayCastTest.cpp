// Tests of ray casting into nested contexts and of the vertex box of a context's occurrences.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "model/ModelBuilder.h"
#include "model/RayCast.h"

namespace model::ray_cast_test {

using Affine = cgmath::Affine3<double>;
using test::P3;
using test::V3;

// Side by side along x, all at height 0 unless said: a 4 x 4 face with a 1 x 1 hole at (1, 1); a hidden face at
// x 10; a face on a hidden layer at x 20; a group on a hidden layer at x 30 holding a face; an instance at x 40
// holding a group lifted by 1 that holds a face; two groups at x 50 holding coincident faces.
struct RayScene {
  Model model;
  Face holed;
  Face hidden;
  Face on_hidden_layer;
  ComponentInstance instance;
  Group lifted;
  Face nested;
  Face first_coincident;
};

// The checks in here use EXPECT because gtest's ASSERT macros return without a value and so cannot
// stand in a function that returns one.
RayScene MakeRayScene() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Layer off = b.AddLayer("Off", {}, false);
  // The first loop is the outline and the second the hole, so the solid part is the 4 x 4 square
  // without x and y between 1 and 2.
  const Face holed = test::AddPolygonFace(b, root, {test::Square(0, 0, 4), test::Square(1, 1, 1)});
  // This face is built by hand because its hidden flag has to be set; it stays on a visible layer,
  // so the flag alone decides whether a ray meets it.
  const Face hidden = b.AddFace(root, std::vector{test::AddPolygonLoop(b, root, test::Square(10, 0, 1))}, std::nullopt,
                                true, std::nullopt);
  const Face on_hidden_layer = test::AddPolygonFace(b, root, {test::Square(20, 0, 1)});
  EXPECT_TRUE(b.SetElementLayer(on_hidden_layer, off).has_value());

  const ComponentDefinition off_contents = b.AddComponentDefinition("off");
  test::AddPolygonFace(b, off_contents.GetEntities(), {test::Square(0, 0, 1)});
  // Neither the group nor the face in it is hidden. Only the group's layer is off, so a miss here
  // shows that a container's layer also rules out what it holds.
  const Group off_group = b.AddGroup(root, "", off_contents, Affine::Translation({30, 0, 0}), std::nullopt, false);
  EXPECT_TRUE(b.SetElementLayer(off_group, off).has_value());

  const ComponentDefinition part = b.AddComponentDefinition("part");
  const ComponentDefinition lifted_contents = b.AddComponentDefinition("lifted");
  const Face nested = test::AddPolygonFace(b, lifted_contents.GetEntities(), {test::Square(0, 0, 1)});
  // The lift belongs to the part and the shift by 40 to the instance, so the face drawn at height
  // 0 lies at x 40 to 41 and height 1 in root coordinates. A ray starting at height 5 therefore
  // meets it at distance 4.
  const Group lifted =
      b.AddGroup(part.GetEntities(), "", lifted_contents, Affine::Translation({0, 0, 1}), std::nullopt, false);
  const ComponentInstance instance =
      b.AddComponentInstance(root, "", part, Affine::Translation({40, 0, 0}), std::nullopt, false);

  std::vector<Face> coincident;
  // Each group gets a definition of its own, which makes two different faces in the same place.
  // The scene keeps the one built first, as that is the one a tie must return.
  for (int i = 0; i < 2; ++i) {
    const ComponentDefinition copy = b.AddComponentDefinition("copy");
    coincident.push_back(test::AddPolygonFace(b, copy.GetEntities(), {test::Square(0, 0, 1)}));
    b.AddGroup(root, "", copy, Affine::Translation({50, 0, 0}), std::nullopt, false);
  }
  auto model = b.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), holed, hidden, on_hidden_layer, instance, lifted, nested, coincident[0]};
}

TEST(RayCastTest, HitsTheNearestVisibleFaceFromEitherSide) {
  const RayScene s = MakeRayScene();
  const InstancePath root = *InstancePath::Root(s.model);
  struct Case {
    const char* name;
    P3 origin;
    V3 direction;
    bool include_hidden;
    // The limit is inclusive: a hit at distance 1 is kept with a limit of 1 and dropped with 1.5.
    double min_distance;
    // Empty means the ray must miss; point and distance are then not compared.
    std::optional<Face> face;
    P3 point;
    // Counted in lengths of the direction vector, not in model units: from height 1 along (0, 0,
    // -2) the plane is reached at 0.5.
    double distance;
  };
  // Borders count as part of the face, both on the hole's rim and on the outer edge, while an
  // origin lying in the plane gives no hit. The slanted ray reaches (0, 0.5, 1) + 1 * (1, 0, -1) =
  // (1, 0.5, 0), which is on the solid strip left of the hole. Including hidden elements brings
  // back the hidden face but nothing that sits on a hidden layer.
  const std::vector<Case> cases = {
      {"straight down", {0.5, 0.5, 1}, {0, 0, -1}, false, 0, s.holed, {0.5, 0.5, 0}, 1},
      {"a longer direction halves the distance", {0.5, 0.5, 1}, {0, 0, -2}, false, 0, s.holed, {0.5, 0.5, 0}, 0.5},
      {"from below", {0.5, 0.5, -3}, {0, 0, 1}, false, 0, s.holed, {0.5, 0.5, 0}, 3},
      {"slanted", {0, 0.5, 1}, {1, 0, -1}, false, 0, s.holed, {1, 0.5, 0}, 1},
      {"face behind the origin", {0.5, 0.5, 1}, {0, 0, 1}, false, 0, std::nullopt, {}, 0},
      {"origin on the plane", {0.5, 0.5, 0}, {0, 0, -1}, false, 0, std::nullopt, {}, 0},
      {"parallel to the face", {-1, 0.5, 0}, {1, 0, 0}, false, 0, std::nullopt, {}, 0},
      {"through the hole", {1.5, 1.5, 1}, {0, 0, -1}, false, 0, std::nullopt, {}, 0},
      {"on the hole's rim", {1, 1.5, 1}, {0, 0, -1}, false, 0, s.holed, {1, 1.5, 0}, 1},
      {"on the outer edge", {4, 2, 1}, {0, 0, -1}, false, 0, s.holed, {4, 2, 0}, 1},
      {"nearer than the smallest distance", {0.5, 0.5, 1}, {0, 0, -1}, false, 1.5, std::nullopt, {}, 0},
      {"at the smallest distance", {0.5, 0.5, 1}, {0, 0, -1}, false, 1, s.holed, {0.5, 0.5, 0}, 1},
      {"hidden face", {10.5, 0.5, 1}, {0, 0, -1}, false, 0, std::nullopt, {}, 0},
      {"hidden face included", {10.5, 0.5, 1}, {0, 0, -1}, true, 0, s.hidden, {10.5, 0.5, 0}, 1},
      {"face on a hidden layer", {20.5, 0.5, 1}, {0, 0, -1}, true, 0, std::nullopt, {}, 0},
      {"group on a hidden layer", {30.5, 0.5, 1}, {0, 0, -1}, true, 0, std::nullopt, {}, 0},
      {"inside an instance", {40.5, 0.5, 5}, {0, 0, -1}, false, 0, s.nested, {40.5, 0.5, 1}, 4},
      {"coincident faces", {50.5, 0.5, 1}, {0, 0, -1}, false, 0, s.first_coincident, {50.5, 0.5, 0}, 1},
  };
  for (const Case& c : cases) {
    // The result has two levels: the outer one tells whether the cast could run, the inner one
    // whether it met a face. A miss is a success with an empty inner value.
    const auto hit = CastRay(root, {c.origin, c.direction}, c.include_hidden, c.min_distance);
    ASSERT_TRUE(hit.has_value()) << c.name;
    // This has to stop the test on a mismatch, since the hit is dereferenced twice below.
    ASSERT_EQ(hit->has_value(), c.face.has_value()) << c.name;
    if (!c.face) continue;
    const RayHit& h = **hit;
    EXPECT_EQ(h.face, *c.face) << c.name;
    EXPECT_EQ(h.path.GetLeaf(), std::optional<DrawingElement>(*c.face)) << c.name;
    EXPECT_NEAR(h.point.x, c.point.x, 1e-12) << c.name;
    EXPECT_NEAR(h.point.y, c.point.y, 1e-12) << c.name;
    EXPECT_NEAR(h.point.z, c.point.z, 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(h.distance, c.distance) << c.name;
  }
}

TEST(RayCastTest, AHitInsideContainersCarriesTheirChainFromTheRoot) {
  const RayScene s = MakeRayScene();
  const InstancePath root = *InstancePath::Root(s.model);
  const auto hit = CastRay(root, {{40.5, 0.5, 5}, {0, 0, -1}}, false);
  ASSERT_TRUE(hit.has_value() && hit->has_value());
  // Dropping the face from the end of the path leaves its containers, outermost first: the
  // instance, then the group inside it.
  EXPECT_EQ(*hit->value().path.GetParent(), *root.Append(s.instance)->Append(s.lifted));
  // Cast from inside the instance, the ray is still in root coordinates and only its contents count.
  const auto inside = CastRay(*root.Append(s.instance), {{0.5, 0.5, 5}, {0, 0, -1}}, false);
  ASSERT_TRUE(inside.has_value());
  // At x 0.5 in root coordinates the ray passes through the holed face, which is outside the
  // instance, and misses the nested face at x 40. Were the ray read in the instance's own
  // coordinates, it would hit the nested face.
  EXPECT_FALSE(inside->has_value());
}

TEST(RayCastTest, RefusesAnUnusableDirectionOrPath) {
  const RayScene s = MakeRayScene();
  const InstancePath root = *InstancePath::Root(s.model);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The last direction is not zero, but the square of 1e-200 underflows to zero in a double, so
  // its squared length is zero and it is refused like the zero vector.
  for (const V3& direction : {V3{0, 0, 0}, V3{0, 0, nan}, V3{inf, 0, 0}, V3{0, 0, 1e-200}}) {
    const auto hit = CastRay(root, {{0.5, 0.5, 1}, direction}, false);
    ASSERT_FALSE(hit.has_value());
    EXPECT_EQ(hit.error().code, 4);
    EXPECT_EQ(hit.error().message, "a ray needs a finite, nonzero direction");
  }
  // A path that ends in a face as its leaf names an element, not a context whose contents could be
  // searched, so it is refused even though the ray itself is usable.
  const auto leaf = CastRay(*root.AttachLeaf(s.holed), {{0.5, 0.5, 1}, {0, 0, -1}}, false);
  ASSERT_FALSE(leaf.has_value());
  EXPECT_EQ(leaf.error().message, "occurrence traversal requires a valid drawing context");
}

TEST(ContextBoundsTest, SpansEveryVertexOfEveryOccurrenceInRootCoordinates) {
  ModelBuilder b;
  const ComponentDefinition cube = b.AddComponentDefinition("cube");
  // The two squares lie at heights 0 and 1, so together they span a unit cube, which the scaling
  // by 2 turns into the box from 0 to 2 expected below.
  test::AddPolygonFace(b, cube.GetEntities(), {test::Square(0, 0, 1, 0)});
  test::AddPolygonFace(b, cube.GetEntities(), {test::Square(0, 0, 1, 1)});
  b.AddComponentInstance(b.RootEntities(), "", cube, Affine::Scaling(2, 2, 2), std::nullopt, true);
  const ComponentDefinition notes = b.AddComponentDefinition("notes");
  // The guide sits far outside the cube, so the root's box would reach 50 if guides were counted.
  b.AddGuide(notes.GetEntities(), {50, 50, 50}, {1, 0, 0}, false);
  const Group notes_group = b.AddGroup(b.RootEntities(), "", notes, Affine(), std::nullopt, false);
  const Model model = *b.Build();
  const InstancePath root = *InstancePath::Root(model);
  EXPECT_EQ(ContextBounds(root), cgmath::BBox3<double>::FromCorners({0, 0, 0}, {2, 2, 2}));
  EXPECT_EQ(ContextBounds(*root.Append(notes_group)), std::nullopt) << "guides have no vertices";
  // The same group attached as a leaf is not opened as a context, so there is nothing to span.
  EXPECT_EQ(ContextBounds(*root.AttachLeaf(notes_group)), std::nullopt);
}

}  // namespace model::ray_cast_test
