/*
 * Builds small faces in a ModelBuilder, runs drawing::TriangulateFace,
 * TriangulateFaceAtEveryVertex or FaceRenderNormal on them, and checks the vertices, indices,
 * normal or error that come back. A lone triangle is compared index by index. Larger faces are
 * judged by geometry, so a different but equally good set of triangles still passes. Winding and
 * area belong together there: the area sum takes lengths, which are never negative, so a flipped
 * triangle would add to it like any other and only the winding check would notice. The tests at
 * every vertex also count unused points or how many triangles share a side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "BuilderShapes.h"
#include "FarFaceLoop.h"
#include "drawing/scene/TriangulateFace.h"

namespace {

using model::test::AddLoopThrough;
using model::test::AddPolygonFace;
using model::test::P3;
using model::test::Square;
using model::test::V3;

// Twice the signed area of each triangle about `normal`; all must be positive.
void ExpectCounterClockwise(const drawing::TriangulatedFace& result) {
  // An empty index list would pass the loop below without a single check, so it is refused first.
  // An ASSERT here leaves only this helper; the calling test carries on.
  ASSERT_FALSE(result.indices.empty());
  ASSERT_EQ(result.indices.size() % 3, 0u);
  for (size_t t = 0; t < result.indices.size(); t += 3) {
    const P3& a = result.vertices.at(result.indices[t]);
    const P3& b = result.vertices.at(result.indices[t + 1]);
    const P3& c = result.vertices.at(result.indices[t + 2]);
    // For (0,0,0), (2,0,0), (0,1,0) and normal (0,0,1) the cross product is (0,0,2) and the dot
    // product 2. A reversed triangle gives -2 and a flat one 0, and both fail because the
    // comparison is strict.
    EXPECT_GT(cgmath::Dot(cgmath::Cross(b - a, c - a), result.normal), 0) << "triangle " << t / 3;
  }
}

// Adds unsigned areas, so overlapping triangles raise the total above the area of the face and
// gaps lower it. Indices are read unchecked here; the tests call ExpectCounterClockwise first,
// where at() throws on an index out of range.
double TriangleArea(const drawing::TriangulatedFace& result) {
  double area = 0;
  for (size_t t = 0; t < result.indices.size(); t += 3) {
    const P3& a = result.vertices[result.indices[t]];
    area += cgmath::Length(
                cgmath::Cross(result.vertices[result.indices[t + 1]] - a, result.vertices[result.indices[t + 2]] - a)) /
            2;
  }
  return area;
}

// Counts by index and not by position: of two equal points, one that no triangle refers to still
// counts as unused.
size_t UnusedPoints(const drawing::TriangulatedFace& result) {
  std::vector<bool> used(result.vertices.size(), false);
  for (const uint32_t index : result.indices) used.at(index) = true;
  return static_cast<size_t>(std::ranges::count(used, false));
}

// Faces are read straight from the builder: some fixtures are faces the validator would refuse.
struct TriangulateFaceTest : testing::Test {
  // Must stay declared before root, whose initialiser calls it; members are initialised in
  // declaration order. Each test gets a fresh fixture, but the cases within one test add their
  // faces to the same builder.
  model::ModelBuilder builder;
  model::Entities root = builder.RootEntities();
};

TEST_F(TriangulateFaceTest, TriangleKeepsItsThreePointsWoundAboutItsNormal) {
  struct Case {
    const char* name;
    std::vector<P3> loop;
    V3 normal;
  };
  // The expected normal follows the order of the loop. For the vertical case, (0,3,0) x (0,0,1) =
  // (3,0,0), which has unit length as (1,0,0).
  const Case cases[] = {
      {"counter-clockwise seen from above", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
      {"clockwise seen from above", {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {0, 0, -1}},
      {"vertical", {{0, 0, 0}, {0, 3, 0}, {0, 0, 1}}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = drawing::TriangulateFace(AddPolygonFace(builder, root, {c.loop}));
    // The macro evaluates the streamed message only when the assertion fails, so error() is not
    // read on a result that holds a value.
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->vertices, c.loop);
    // The same indices hold for every case: they keep the loop's own order, starting from its
    // second point. A clockwise loop therefore needs no reordering, because its normal points down
    // instead.
    EXPECT_EQ(result->indices, (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_NEAR(result->normal.x, c.normal.x, 1e-12);
    EXPECT_NEAR(result->normal.y, c.normal.y, 1e-12);
    EXPECT_NEAR(result->normal.z, c.normal.z, 1e-12);
  }
}

TEST_F(TriangulateFaceTest, PolygonsAreWoundCounterClockwiseAboutTheirNormal) {
  struct Case {
    const char* name;
    std::vector<P3> loop;
    double area;
  };
  // The L covers 3 square units in plan, and its plane z = x stretches that by the square root of
  // 2. The sliver has the cross product 1e6 * 1e-4 = 100, hence the area 50.
  const Case cases[] = {
      {"square turning up", Square(0, 0, 2), 4},
      {"square turning down", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, 4},
      {"L shape on a slope", {{0, 0, 0}, {2, 0, 2}, {2, 1, 2}, {1, 1, 1}, {1, 2, 1}, {0, 2, 0}}, 3 * std::sqrt(2.0)},
      // Thin enough to miss the lone-triangle shortcut, not so thin that it has no normal.
      {"sliver triangle", {{0, 0, 0}, {1e6, 0, 0}, {2e6, 1e-4, 0}}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = drawing::TriangulateFace(AddPolygonFace(builder, root, {c.loop}));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ExpectCounterClockwise(*result);
    // The tolerance scales with the area, since these range from 4 to 50 and the sliver has
    // coordinates up to 2e6.
    EXPECT_NEAR(TriangleArea(*result), c.area, 1e-9 * c.area);
  }
}

TEST_F(TriangulateFaceTest, HoleIsLeftUncovered) {
  const std::vector<P3> outer = Square(0, 0, 4);
  // The hole runs clockwise, against the outer square. It takes 2 * 2 = 4 from the outer 16, which
  // leaves the 12 expected below; triangles laid across the hole would raise the sum.
  const std::vector<P3> hole = {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  const auto result = drawing::TriangulateFace(AddPolygonFace(builder, root, {outer, hole}));
  ASSERT_TRUE(result.has_value()) << result.error().message;
  std::vector<P3> expected = outer;
  expected.insert(expected.end(), hole.begin(), hole.end());
  // The vertices are the loops joined in order, outer loop first, so the indices of the hole's
  // points start after the outer loop's four.
  EXPECT_EQ(result->vertices, expected);
  ExpectCounterClockwise(*result);
  EXPECT_NEAR(TriangleArea(*result), 12, 1e-12);
}

TEST_F(TriangulateFaceTest, SpikeOutAndBackIsRemovedBeforeProjection) {
  const P3 a{0, 0, 0}, b{-1, -1, 0}, c{2, 0, 0}, d{0, 2, 0};
  const auto at = [&](const P3& p) { return builder.AddVertex(root, p); };
  const model::Vertex va = at(a);
  // Both visits to a use the one vertex va, so the path a, b, a goes out along an edge and comes
  // back to the very same vertex, enclosing nothing.
  const model::Loop loop = AddLoopThrough(builder, root, {va, at(b), va, at(c), at(d)});
  const model::Face face = builder.AddFace(root, std::vector{loop}, std::nullopt, false, std::nullopt);
  const auto result = drawing::TriangulateFace(face);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // Taking out the spike drops b and also the second visit to a. The three points left give the
  // same indices as a plain triangle.
  EXPECT_EQ(result->vertices, (std::vector<P3>{a, c, d}));
  EXPECT_EQ(result->indices, (std::vector<uint32_t>{1, 2, 0}));
}

// The plain triangulation leaves out points on straight runs; at every vertex each loop point is a corner, the
// triangles still cover the face once, wound about its normal, and none is flat. A point repeating its neighbour
// stays out.
TEST_F(TriangulateFaceTest, AtEveryVertexEachLoopPointIsACorner) {
  struct Case {
    const char* name;
    std::vector<std::vector<P3>> loops;
    double area;
    size_t unused;  // loop points no triangle may use
  };
  const Case cases[] = {
      {"a square with two points on one side and one on another",
       {{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}}},
       4,
       0},
      {"a triangle with points on all of its sides",
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {0, 1, 0}}},
       2,
       0},
      {"a hole with a point on its side, in a frame with one on its own",
       {{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
        {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 2, 0}, {3, 1, 0}}},
       12,
       0},
      {"a repeated point on a side", {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}}, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::Face face = AddPolygonFace(builder, root, c.loops);
    const auto plain = drawing::TriangulateFace(face);
    ASSERT_TRUE(plain.has_value()) << plain.error().message;
    const auto result = drawing::TriangulateFaceAtEveryVertex(face);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // Both functions must return the same vertex list, or the two unused counts below would not be
    // about the same points.
    EXPECT_EQ(result->vertices, plain->vertices);
    ExpectCounterClockwise(*result);
    EXPECT_NEAR(TriangleArea(*result), c.area, 1e-12);
    // In the repeated-point case indices 1 and 2 both stand for (1,0,0). One of them has to stay
    // unused, which is the 1 expected there.
    EXPECT_EQ(UnusedPoints(*result), c.unused);
    // Proves that the case has points the plain call leaves out; without that it would pass
    // without testing anything special to the other function.
    EXPECT_GT(UnusedPoints(*plain), c.unused) << "the plain triangulation leaves points on straight runs out";
  }
}

// Each side of the triangles with the number of triangles along it, its ends in index order.
std::map<std::pair<uint32_t, uint32_t>, int> SideUses(const drawing::TriangulatedFace& result) {
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (size_t t = 0; t < result.indices.size(); t += 3) {
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t a = result.indices[t + k];
      // The remainder closes the triangle: at k = 2 the third corner is paired with the first.
      const uint32_t b = result.indices[t + (k + 1) % 3];
      // Neighbouring triangles run along a shared side in opposite directions, so 3-1 and 1-3 must
      // become one key. minmax returns references to a and b, which are copied into the key within
      // this statement.
      ++uses[std::minmax(a, b)];
    }
  }
  return uses;
}

// Half the length of the loop's Newell normal: its area, by a sum that shares nothing with ear clipping.
double LoopArea(const std::vector<P3>& loop) {
  // The products are summed as vectors before the length is taken, so on a concave loop the parts
  // of the fan lying outside it cancel. A square of side 2 gives 4 + 4 = 8, hence 4.
  V3 twice{0, 0, 0};
  // Differences from loop[0] keep the products small when the loop is far from the origin. Writing
  // k + 1 < size() avoids unsigned wrap-around, so a loop of fewer than three points gives 0.
  for (size_t k = 1; k + 1 < loop.size(); ++k) twice = twice + cgmath::Cross(loop[k] - loop[0], loop[k + 1] - loop[0]);
  return cgmath::Length(twice) / 2;
}

// A face of a far boolean's result with a side of 1e-9 m between two of its corners, moved to several distances
// from the origin: at every vertex its triangles cover it once, every side inside it shared by two triangles and
// every side of its loop by one.
TEST_F(TriangulateFaceTest, AFaceWithANanometreSideIsCoveredAtAnyDistance) {
  for (const double x : {0.0, 1e4, 5e4, 99990.0}) {
    SCOPED_TRACE(x);
    const std::vector<P3> loop = model::testing::FarFaceLoop(x);
    const auto result = drawing::TriangulateFaceAtEveryVertex(AddPolygonFace(builder, root, {loop}));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // Stops the case on a mismatch, because the side check below takes positions in the loop as
    // vertex indices.
    ASSERT_EQ(result->vertices, loop);
    ExpectCounterClockwise(*result);
    const double area = LoopArea(loop);
    EXPECT_NEAR(TriangleArea(*result), area, 1e-9 * area);
    std::set<std::pair<uint32_t, uint32_t>> loop_sides;
    // The remainder joins the last point to the first. The cast gives both arguments of minmax the
    // same type, which its template needs.
    for (uint32_t k = 0; k < loop.size(); ++k) loop_sides.insert(std::minmax(k, (k + 1) % uint32_t(loop.size())));
    // Each side is one key of the map and so comes up once. Erasing it after its check leaves in
    // loop_sides just those that no triangle touched.
    for (const auto& [side, uses] : SideUses(*result)) {
      EXPECT_EQ(uses, loop_sides.contains(side) ? 1 : 2) << side.first << "-" << side.second;
      loop_sides.erase(side);
    }
    EXPECT_TRUE(loop_sides.empty()) << loop_sides.size() << " sides of the loop have no triangle";
  }
}

TEST_F(TriangulateFaceTest, FailuresNameTheFaceByItsId) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const model::Face no_loops = builder.AddFace(root, std::vector<model::Loop>{}, std::nullopt, false, std::nullopt);
  // Points on one line have a zero cross product, so there is no direction to take as the normal.
  const model::Face collinear = AddPolygonFace(builder, root, {{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}});
  const model::Vertex v0 = builder.AddVertex(root, {0, 0, 0});
  const model::Vertex v1 = builder.AddVertex(root, {1, 0, 0});
  const model::Face two_points =
      builder.AddFace(root, std::vector{AddLoopThrough(builder, root, {v0, v1})}, std::nullopt, false, std::nullopt);
  // A hole the triangulator cannot use, so neither attempt gives a triangle.
  const model::Face broken_hole =
      AddPolygonFace(builder, root, {Square(0, 0, 4), {{1, 1, 0}, {kNaN, 2, 0}, {2, 1, 0}}});
  // Messages are compared in full, so the ids are read from the faces and not written out as fixed
  // numbers.
  const auto id = [](const model::Face& face) { return std::to_string(face.GetId().GetValue()); };
  struct Case {
    const char* name;
    model::Face face;
    int32_t code;
    std::string message;
  };
  // Code 0 goes with faces refused for their normal or point count, code 1 with a failed
  // triangulation. The sizes [4,3] list the square's four points and then the hole's three.
  const Case cases[] = {
      {"no loop", no_loops, 0, "face " + id(no_loops) + " has a degenerate normal"},
      {"collinear outer loop", collinear, 0, "face " + id(collinear) + " has a degenerate normal"},
      {"two-point loop", two_points, 0, "face has fewer than three distinct render vertices"},
      {"untriangulable", broken_hole, 1, "failed to triangulate face " + id(broken_hole) + " with loop sizes [4,3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = drawing::TriangulateFace(c.face);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
  }
  EXPECT_EQ(drawing::FaceRenderNormal(no_loops).error().message, "face " + id(no_loops) + " has a degenerate normal");
}

TEST_F(TriangulateFaceTest, RenderNormalMatchesTheTriangulation) {
  // The loop-size check is not made for the normal alone.
  const model::Vertex v0 = builder.AddVertex(root, {0, 0, 0});
  const model::Vertex v1 = builder.AddVertex(root, {1, 0, 0});
  // The outer loop alone fixes the normal: (0,0,-1) x (0,1,-1) = (1,0,0). The two-point hole must
  // not turn this into an error.
  const model::Face with_short_hole =
      builder.AddFace(root,
                      std::vector{model::test::AddPolygonLoop(builder, root, {{0, 0, 1}, {0, 0, 0}, {0, 1, 0}}),
                                  AddLoopThrough(builder, root, {v0, v1})},
                      std::nullopt, false, std::nullopt);
  const auto normal = drawing::FaceRenderNormal(with_short_hole);
  ASSERT_TRUE(normal.has_value());
  EXPECT_NEAR(normal->x, 1, 1e-12);

  const model::Face slope = AddPolygonFace(builder, root, {{{0, 0, 0}, {2, 0, 2}, {2, 1, 2}, {0, 1, 0}}});
  // Compared without a tolerance: both calls must arrive at identical numbers, not merely close
  // ones.
  EXPECT_EQ(drawing::FaceRenderNormal(slope).value(), drawing::TriangulateFace(slope).value().normal);
}

}  // namespace
