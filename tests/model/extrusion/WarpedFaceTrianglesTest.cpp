// Warped moved faces planned as triangles: which triangles, which diagonals turn soft, and when a triangle turns over.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PlannerFixtures.h"

namespace model::test::extrusion {
namespace {

using detail::EdgeKey;
using detail::MakeEdgeKey;
using detail::VertexKey;
using detail::extrusion::KeyLoop;

// A selected face whose moved copy is placed by hand: each vertex rises by `lift` of its position.
struct WarpedFace {
  // The planner is built for face 0 with the distance 1, but that distance doesn't place the copy:
  // the positions written below do. Each test then calls TriangulateWarpedFace itself with
  // `moved_loops`.
  WarpedFace(const MeshSpec& spec, const std::function<double(const P3&)>& lift, bool reversed = false)
      : fixture(spec), planner(fixture.Planner({0}, 1)) {
    const EntityId face = fixture.faces[0];
    auto& info = planner.faces.at(face);
    info.group = 0;
    // The set entry and the negated normal go together, and both are in place before OrientedLoops
    // is called, so the loops are taken from the face in its turned state.
    if (reversed) {
      planner.reversed_faces.insert(face);
      info.normal = -info.normal;
    }
    for (const auto& loop : planner.OrientedLoops(info)) {
      KeyLoop& keys = moved_loops.emplace_back();
      for (const auto& edge : loop) {
        const VertexKey key{edge.from, 0};
        // Group -1 in a key stands for the unmoved vertex and group 0 for its moved copy. `lift`
        // is given the unmoved position and changes z alone, so x and y stay exact.
        const P3 at = planner.KeyPosition({edge.from, -1});
        planner.vertex_positions[key] = at + V3{0, 0, lift(at)};
        keys.push_back(key);
      }
    }
  }

  const ExtrudeFacesPlanner::FaceInfo& Info() const { return planner.faces.at(fixture.faces[0]); }

  // The triangles' corners, unmoved, in stored order.
  std::vector<std::vector<P3>> Triangles() const {
    std::vector<std::vector<P3>> triangles;
    for (const auto& face : planner.new_faces) {
      std::vector<P3>& corners = triangles.emplace_back();
      // Reading the corners back through group -1 lets a test write its expected triangles in the
      // flat coordinates of the mesh, whatever the lift was.
      for (const VertexKey& key : face.loops.front()) corners.push_back(planner.KeyPosition({key.vertex, -1}));
    }
    return triangles;
  }

  std::vector<std::pair<P3, P3>> SoftEdges() const {
    std::vector<std::pair<P3, P3>> edges;
    for (const EdgeKey& edge : planner.soft_edges) {
      edges.emplace_back(planner.KeyPosition({edge.first.vertex, -1}), planner.KeyPosition({edge.second.vertex, -1}));
    }
    return edges;
  }

  // Members are initialised in the order they are declared, and the planner is made from the
  // fixture, so `fixture` must stay first.
  PlannerFixture fixture;
  ExtrudeFacesPlanner planner;
  std::vector<KeyLoop> moved_loops;
};

const MeshSpec kSquare{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}};

// Three corners of the square rise to z = 1 and the one at (1, 1) to 1.5, which is 0.5 above the
// plane through the others, so no single flat face fits the moved copy.
double TwistCorner(const P3& p) {
  return p.x == 1 && p.y == 1 ? 1.5 : 1.0;
}

TEST(ExtrudeWarpedFaceTriangles, ATwistedQuadBecomesTwoTrianglesWithASoftDiagonal) {
  WarpedFace warped(kSquare, TwistCorner);
  ASSERT_TRUE(warped.planner.TriangulateWarpedFace(warped.Info(), warped.moved_loops, false).has_value());
  // The triangulation's own choice, which decides the order of the new faces and the diagonal.
  EXPECT_EQ(warped.Triangles(),
            (std::vector<std::vector<P3>>{{{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}));
  // Just the side shared by the two triangles is soft; the four sides of the square are not in the
  // set.
  EXPECT_EQ(warped.SoftEdges(), (std::vector<std::pair<P3, P3>>{{{1, 0, 0}, {0, 1, 0}}}));
  for (const auto& face : warped.planner.new_faces) {
    EXPECT_TRUE(face.reported);
    EXPECT_EQ(face.record, warped.Info().record);
  }
}

TEST(ExtrudeWarpedFaceTriangles, OnlyDiagonalsAcrossTheInteriorOfAFaceWithAHoleTurnSoft) {
  // The hole's corners run the opposite way round to the outer square's.
  const MeshSpec framed{{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}},
                        {{{0, 1, 2, 3}, {4, 5, 6, 7}}}};
  WarpedFace warped(framed, [](const P3& p) { return 1 + 0.1 * p.x * p.y; });
  ASSERT_TRUE(warped.planner.TriangulateWarpedFace(warped.Info(), warped.moved_loops, false).has_value());
  // A polygon of 8 corners with one hole splits into 8 + 2 - 2 = 8 triangles. They have 24 sides,
  // 8 of them on the boundary, and the other 16 pair up into the 8 soft edges expected next.
  ASSERT_EQ(warped.planner.new_faces.size(), 8u);
  EXPECT_EQ(warped.planner.soft_edges.size(), 8u);
  std::set<EdgeKey> boundary;
  for (const KeyLoop& loop : warped.moved_loops) {
    for (size_t j = 0; j < loop.size(); ++j) boundary.insert(MakeEdgeKey(loop[j], loop[(j + 1) % loop.size()]));
  }
  for (const EdgeKey& edge : warped.planner.soft_edges) EXPECT_FALSE(boundary.contains(edge));
  // Every triangle faces the face's side once moved.
  for (const auto& face : warped.planner.new_faces) {
    const auto moved = warped.planner.LoopPositions(face.loops).front();
    EXPECT_GT(Cross(moved[1] - moved[0], moved[2] - moved[0]).z, 0);
  }
}

TEST(ExtrudeWarpedFaceTriangles, TurnedAndFlippedFacesKeepTheirSide) {
  WarpedFace plain(kSquare, TwistCorner);
  ASSERT_TRUE(plain.planner.TriangulateWarpedFace(plain.Info(), plain.moved_loops, false).has_value());
  // A turned face's triangles face its turned normal once moved.
  WarpedFace turned(
      kSquare, [](const P3& p) { return -TwistCorner(p); }, true);
  ASSERT_TRUE(turned.planner.TriangulateWarpedFace(turned.Info(), turned.moved_loops, false).has_value());
  for (const auto& face : turned.planner.new_faces) {
    const auto moved = turned.planner.LoopPositions(face.loops).front();
    // The negated lift carries the copy down to z = -1 and -1.5, and the turned normal points down
    // as well, hence a negative z here.
    EXPECT_LT(Cross(moved[1] - moved[0], moved[2] - moved[0]).z, 0);
  }
  WarpedFace flipped(kSquare, TwistCorner);
  ASSERT_TRUE(flipped.planner.TriangulateWarpedFace(flipped.Info(), flipped.moved_loops, true).has_value());
  ASSERT_EQ(flipped.planner.new_faces.size(), plain.planner.new_faces.size());
  for (size_t i = 0; i < plain.planner.new_faces.size(); ++i) {
    const KeyLoop& a = plain.planner.new_faces[i].loops.front();
    // Flipping swaps the first and last corner of each triangle, which reverses its winding, and
    // leaves the order of the triangles as it was.
    EXPECT_EQ(flipped.planner.new_faces[i].loops.front(), (KeyLoop{a[2], a[1], a[0]}));
  }
  EXPECT_EQ(flipped.planner.soft_edges, plain.planner.soft_edges);
}

TEST(ExtrudeWarpedFaceTriangles, ATriangleTurnedOverByTheMoveIsRefused) {
  // The corner at (1, 1) is carried past the opposite corner, so a triangle faces down.
  WarpedFace warped(kSquare, [](const P3&) { return 1.0; });
  // With the diagonal from (1, 0) to (0, 1), the outer triangle's corners become (1, 0), (-1, -1),
  // (0, 1), whose cross product has z = -3. The other diagonal would also leave a triangle facing
  // down.
  for (auto& [key, position] : warped.planner.vertex_positions) {
    if (position.x == 1 && position.y == 1) position = {-1, -1, 1};
  }
  const auto result = warped.planner.TriangulateWarpedFace(warped.Info(), warped.moved_loops, false);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "The distance is too large: a face would turn inside out.");
}

}  // namespace
}  // namespace model::test::extrusion
