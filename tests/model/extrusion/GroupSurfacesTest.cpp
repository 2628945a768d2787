// A face group's moved faces and base faces: their winding, when a sheet stands free, the distances that turn a
// face over, and how a texture stays on the moved copy.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "PlannerFixtures.h"
#include "core/detail/ModelState.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/TextureTransforms.h"

namespace model::test::extrusion {
namespace {

using detail::NewFace;
using detail::VertexKey;
using detail::extrusion::KeyLoop;

// Two units by one, facing up. None of its edges has a neighbour, so it can stand free.
const MeshSpec kRectangle{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}};

// The outer loop comes first. The result is dereferenced without a check, so the loop must have a
// normal: a face shrunk to a line or a point cannot be passed in.
V3 OuterNormal(const ExtrudeFacesPlanner& planner, const NewFace& face) {
  return *geometry::PolygonNormal(planner.LoopPositions(face.loops).front());
}

// The plain average of the points, summed as offsets from the origin. It needs at least one point,
// as it divides by their number.
P3 Centroid(const std::vector<P3>& points) {
  V3 sum{0, 0, 0};
  for (const P3& p : points) sum = sum + (p - P3{0, 0, 0});
  return P3{0, 0, 0} + sum / static_cast<double>(points.size());
}

TEST(ExtrudeGroupSurfaces, ALoneRectangleClosesIntoABoxFacingOutwardEitherWay) {
  const PlannerFixture fixture(kRectangle);
  for (const double distance : {1.0, -1.0}) {
    const ExtrudeFacesPlanner planner = fixture.Built({0}, distance);
    // The moved face, four walls, and the base face left out of the preview.
    ASSERT_EQ(planner.new_faces.size(), 6u) << distance;
    // The base face is built last, at index 5, after the moved face at 0 and the walls at 1 to 4.
    EXPECT_EQ(planner.preview_excluded, std::set<size_t>{5}) << distance;
    EXPECT_EQ(planner.planar_walls, (std::vector<size_t>{1, 2, 3, 4})) << distance;

    KeyLoop rectangle;
    for (const P3& p : kRectangle.points) rectangle.push_back({fixture.Vertex(p), 0});
    KeyLoop base;
    for (const P3& p : kRectangle.points) base.push_back({fixture.Vertex(p), -1});
    // Moved up, the copy keeps the stored winding and the base is turned to face down. Moved down,
    // the copy becomes the underside and is turned, while the base stays as stored and faces up.
    if (distance > 0) {
      std::ranges::reverse(base);
    } else {
      std::ranges::reverse(rectangle);
    }
    // The loops are compared key by key, so the starting key matters too: a turned loop is
    // expected to begin with the last stored corner.
    EXPECT_EQ(planner.new_faces[0].loops, std::vector<KeyLoop>{rectangle}) << distance;
    EXPECT_EQ(planner.new_faces[5].loops, std::vector<KeyLoop>{base}) << distance;
    EXPECT_TRUE(planner.new_faces[0].reported);
    for (size_t i = 1; i < 6; ++i) EXPECT_FALSE(planner.new_faces[i].reported) << i;

    std::vector<P3> all;
    for (const NewFace& face : planner.new_faces) {
      const std::vector<P3> outer = planner.LoopPositions(face.loops).front();
      all.insert(all.end(), outer.begin(), outer.end());
    }
    // Each corner of the box lies on three of its faces and so is counted three times, which
    // leaves the average at the box's middle: (1, 0.5, 0.5) for a distance of 1.
    const P3 middle = Centroid(all);
    for (const NewFace& face : planner.new_faces) {
      const P3 at = Centroid(planner.LoopPositions(face.loops).front());
      // A face looks outward when its normal points away from the middle. For the moved face at
      // distance 1 the offset is (0, 0, 0.5), so its normal must have a positive z.
      EXPECT_GT(Dot(OuterNormal(planner, face), at - middle), 0) << distance;
    }
  }
}

TEST(ExtrudeGroupSurfaces, OnlyASheetWithAnOpenEdgeAndNoUnselectedNeighbourGetsBaseFaces) {
  struct Case {
    const char* name;
    MeshSpec mesh;
    std::vector<size_t> selected;
    bool separate;
    size_t base_faces;
  };
  // The box top has unselected sides around it and the single square has an unselected neighbour,
  // so both stay attached and get no base. In the bent sheet with a group per face, the neighbour
  // across the fold belongs to another group but is selected, so it does not hold the sheet back
  // and each face gets its base.
  const std::vector<Case> cases{
      {"box top", {pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()}, {1}, false, 0},
      {"square beside an unselected one", SquaresInARow(2), {0}, false, 0},
      {"bent sheet, one group", BentSheet(), {0, 1}, false, 2},
      {"bent sheet, a group per face", BentSheet(), {0, 1}, true, 2},
  };
  for (const Case& c : cases) {
    const PlannerFixture fixture(c.mesh);
    for (const double distance : {0.25, -0.25}) {
      const ExtrudeFacesPlanner planner = fixture.Built(c.selected, distance, c.separate);
      // The faces left out of the preview are the base faces, so their number serves as the count.
      EXPECT_EQ(planner.preview_excluded.size(), c.base_faces) << c.name << " " << distance;
      for (const size_t base : planner.preview_excluded) EXPECT_FALSE(planner.new_faces[base].reported) << c.name;
    }
  }
}

TEST(ExtrudeGroupSurfaces, AMovedEdgeThatTurnsBackStandsSquareOrShrinksToAPointIsRefused) {
  struct Case {
    const char* name;
    P3 second_corner;  // where the copy of (2, 0, 0) is put
  };
  // The copy of (0, 0, 0) stays at (0, 0, 1), and the source edge runs along (2, 0, 0). The moved
  // edge becomes (0, 0, 0), (-1, 0, 0) or (0, 0.5, 0), whose products with the source are 0, -2
  // and 0. An edge has to keep a positive one, so even a right angle is refused.
  for (const Case& c : {Case{"shrunk to a point", {0, 0, 1}}, Case{"turned back", {-1, 0, 1}},
                        Case{"square to the edge", {0, 0.5, 1}}}) {
    const PlannerFixture fixture(kRectangle);
    // Solved gives positions but no surfaces yet, which leaves room to overwrite one corner before
    // the group is built.
    ExtrudeFacesPlanner planner = fixture.Solved({0}, 1);
    planner.vertex_positions.at({fixture.Vertex({2, 0, 0}), 0}) = c.second_corner;
    const auto built = planner.BuildGroupSurfaces(0);
    ASSERT_FALSE(built.has_value()) << c.name;
    EXPECT_EQ(built.error().message, "The distance is too large: a face would turn inside out.") << c.name;
    EXPECT_EQ(built.error().code, ModelError::kGeometry) << c.name;
  }
}

TEST(ExtrudeGroupSurfaces, AMovedFaceOffItsPlaneByMoreThanTheToleranceIsTriangulated) {
  const PlannerFixture fixture(kRectangle);
  // Lifting one corner of the quad by 1e-9 still gives one moved face, and 2e-9 gives two
  // triangles, so the pair brackets the tolerance.
  for (const auto& [lift, moved_faces] : {std::pair{1e-9, 1u}, std::pair{2e-9, 2u}}) {
    ExtrudeFacesPlanner planner = fixture.Solved({0}, 1);
    planner.vertex_positions.at({fixture.Vertex({2, 1, 0}), 0}).z += lift;
    ASSERT_TRUE(planner.BuildGroupSurfaces(0).has_value());
    // Both triangles count as reported, so the caller is told of every piece of the moved face.
    const auto reported = std::ranges::count_if(planner.new_faces, [](const NewFace& f) { return f.reported; });
    EXPECT_EQ(static_cast<size_t>(reported), moved_faces) << lift;
  }
}

TEST(ExtrudeGroupSurfaces, MovedAndBaseFacesKeepTheTextureOnTheSamePoints) {
  // Two squares facing opposite ways: the second is turned over to join the first's side.
  const PlannerFixture fixture(SquaresInARow(2, {1}));
  // Written to the stored face records before any planner runs, so that the copies have a
  // placement to carry over.
  const UvTransform placement{0.5, 0.25, 0, -0.25, 0.5, 0, 3, 1, 1};
  for (const EntityId face : fixture.faces) {
    fixture.model.GetState()->entities[face].payload.Get<detail::FaceRecord>().attributes.Set(
        &detail::FaceAttributes::uv_transform, placement);
  }
  // The normals as stored, before the second square is turned. Its coordinates before the move
  // must be computed with -z, though the planner then treats it as facing up.
  const std::vector<V3> stored_normals{{0, 0, 1}, {0, 0, -1}};
  for (const double distance : {1.0, -1.0}) {
    const ExtrudeFacesPlanner planner = fixture.Built({0, 1}, distance);
    ASSERT_EQ(planner.reversed_faces, std::set<EntityId>{fixture.faces[1]});
    // Per square its moved face, its walls and its base face; walls carry no placement.
    size_t square = 0;
    size_t checked = 0;
    for (const NewFace& face : planner.new_faces) {
      // Walls are recognised by their empty record.loops and skipped.
      if (face.record.loops.empty()) continue;
      // A reported face opens the next square, and the base face that follows is checked against
      // the same one. This depends on the order in which the faces were built.
      if (face.reported) square = checked++;
      const V3 normal = OuterNormal(planner, face);
      for (const VertexKey& key : face.loops.front()) {
        // Group -1 gives the vertex's position before the move, so each copied corner is compared
        // with its own source.
        const auto before =
            ComputeTextureCoordinates(planner.KeyPosition({key.vertex, -1}), stored_normals[square], placement);
        // The new face may lie on another plane and face the other way. At distance 1 the first
        // square's base faces down although the stored face looks up. Copying the placement
        // unchanged could then shift or mirror the texture, so the comparison uses the new normal
        // together with the new record's placement.
        const auto after =
            ComputeTextureCoordinates(planner.KeyPosition(key), normal, face.record.attributes->uv_transform);
        EXPECT_NEAR(after.x, before.x, 1e-9)
            << distance << " square " << square << (face.reported ? " moved" : " base");
        EXPECT_NEAR(after.y, before.y, 1e-9)
            << distance << " square " << square << (face.reported ? " moved" : " base");
      }
    }
    // Guards against a loop that skipped everything: both squares must have been reached.
    EXPECT_EQ(checked, 2u);
  }
}

TEST(ExtrudeGroupSurfaces, AnUntexturedFaceWithoutAPlacementKeepsNone) {
  const PlannerFixture fixture(kRectangle);
  const ExtrudeFacesPlanner planner = fixture.Built({0}, 1);
  EXPECT_FALSE(planner.new_faces.front().record.attributes->uv_transform.has_value());
  // The last face is the base and the first the moved copy. Neither may gain a placement that the
  // source face did not have.
  EXPECT_FALSE(planner.new_faces.back().record.attributes->uv_transform.has_value());
}

}  // namespace
}  // namespace model::test::extrusion
