// Tests of shell grouping and of point containment in faces and closed face sets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "SolidShapes.h"
#include "derived/detail/Shells.h"

namespace model::detail {
namespace {

using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;

// Runs one grouping: the callback fills the root of a new model, the root's faces are optionally
// reordered, and GroupFacesByEdges returns one shell number per face, in the order the faces were
// passed. An empty order keeps the order GetFaces gives. If the build fails, the test is marked
// failed and an empty list comes back.
std::vector<uint32_t> ShellsOf(const std::function<void(test::SolidShapes&)>& shapes,
                               const std::vector<size_t>& order = {}) {
  ModelBuilder builder;
  test::SolidShapes solids(builder, builder.RootEntities());
  shapes(solids);
  auto model = builder.Build();
  // EXPECT rather than ASSERT, because ASSERT ends in a bare return, which a function returning a
  // vector cannot compile. The early return below takes over its part.
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  if (!model) return {};
  std::vector<Face> faces = model->GetRootEntities().GetFaces();
  if (!order.empty()) {
    std::vector<Face> reordered;
    // Entry k of the result belongs to faces[order[k]], not to faces[k]. The indices are not
    // checked, so an order must stay below the number of faces the shapes produce.
    for (const size_t i : order) reordered.push_back(faces[i]);
    faces = reordered;
  }
  return GroupFacesByEdges(faces);
}

TEST(ShellsTest, FacesSharingAnEdgeFormOneShellNumberedByFirstAppearance) {
  // Gives twelve faces, 0 to 5 from the first box and 6 to 11 from the second. The orders in the
  // table below rely on this.
  const auto two_apart = [](test::SolidShapes& s) {
    s.AddBox({0, 0, 0}, {1, 1, 1});
    s.AddBox({3, 0, 0}, {4, 1, 1});
  };
  struct Row {
    const char* name;
    std::function<void(test::SolidShapes&)> shapes;
    std::vector<size_t> order;
    std::vector<uint32_t> expected;
  };
  // Shell numbers follow the order of the list, not the geometry: when the second cube's faces 6
  // to 11 come first, that cube becomes shell 0. Listed alternately, the cubes give 0, 1, 0, 1 and
  // so on, so a shell's faces need not be neighbours in the list.
  const std::vector<Row> rows = {
      {"two cubes apart", two_apart, {}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
      {"two cubes listed alternately",
       two_apart,
       {0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11},
       {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
      {"second cube listed first",
       two_apart,
       {6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5},
       {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
      {"cubes touching at one corner",
       [](test::SolidShapes& s) {
         // The boxes have only the point (1, 1, 1) in common. A shared vertex does not join
         // shells, so two numbers are expected.
         s.AddBox({0, 0, 0}, {1, 1, 1});
         s.AddBox({1, 1, 1}, {2, 2, 2});
       },
       {},
       {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
      {"cubes sharing an edge",
       [](test::SolidShapes& s) {
         // Both boxes have the edge from (1, 1, 0) to (1, 1, 1), where four faces meet. One common
         // edge is enough to join all twelve faces into a single shell.
         s.AddBox({0, 0, 0}, {1, 1, 1});
         s.AddBox({1, 1, 0}, {2, 2, 1});
       },
       {},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"two loose squares and an open box",
       [](test::SolidShapes& s) {
         // The faces are listed as square, box, square. The box made with a last argument of 1
         // contributes five faces here, hence one 0, five 1s and one 2. An open box is still one
         // shell, as grouping does not need a closed surface.
         s.AddFace({{{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}}});
         s.AddBox({0, 0, 0}, {1, 1, 1}, 1);
         s.AddFace({{{8, 0, 0}, {9, 0, 0}, {9, 1, 0}, {8, 1, 0}}});
       },
       {},
       {0, 1, 1, 1, 1, 1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ShellsOf(row.shapes, row.order), row.expected);
  }
}

// The six outward faces of an axis-aligned box, or inward ones for the wall of a cavity.
std::vector<FacePolygon> BoxPolygons(const P& low, const P& high) {
  // Each loop runs counterclockwise seen from the tip of its normal. The bottom, for example, goes
  // from (x0, y0) to (x0, y1) first, which is clockwise from above and so counterclockwise from
  // below, matching (0, 0, -1). Keep loop and normal in step when changing a row.
  const auto x0 = low.x, y0 = low.y, z0 = low.z, x1 = high.x, y1 = high.y, z1 = high.z;
  return {
      {{{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}}, {0, 0, -1}},
      {{{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}}, {0, 0, 1}},
      {{{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}}, {0, -1, 0}},
      {{{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}}, {0, 1, 0}},
      {{{{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}}, {-1, 0, 0}},
      {{{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}}, {1, 0, 0}},
  };
}

// Small triangles, each with a corner where the ray from the origin along one containment direction passes, so that
// every direction meets a face boundary.
std::vector<FacePolygon> CornersOnEveryRay() {
  std::vector<FacePolygon> faces;
  // Iterating over the directions the containment test itself uses keeps this set complete if
  // directions are added or changed there.
  for (const V& d : ContainmentRayDirections()) {
    const P corner = P{0, 0, 0} + d * 2.0;
    // The fixed vector only serves to get a perpendicular to d. It must not be parallel to any
    // containment direction, or the cross product would be zero and could not be normalized.
    const V side = cgmath::Normalized(cgmath::Cross(d, V{0.3, -0.2, 0.9}));
    const V other = cgmath::Normalized(cgmath::Cross(d, side));
    // The triangle's second edge leans along d by 0.5, so the triangle is tilted against the ray
    // without containing it. The normal still has a component along d, so the ray is not parallel
    // to the plane and meets it exactly at the corner.
    const V normal = cgmath::Normalized(cgmath::Cross(side, other + d * 0.5));
    faces.push_back({{{corner, corner + side, corner + other + d * 0.5}}, normal});
  }
  return faces;
}

TEST(ShellsTest, PointInsideFacesCountsCrossingsAlongTheFirstClearRay) {
  // Twelve polygons, an outer box from 0 to 4 and an inner one from 1 to 3. From the cavity a ray
  // leaves the inner box once and the outer box once, an even count, so the point is outside the
  // material. From the wall it leaves the outer box once and crosses the inner one twice or not at
  // all, an odd count.
  std::vector<FacePolygon> hollow = BoxPolygons({0, 0, 0}, {4, 4, 4});
  for (FacePolygon& face : BoxPolygons({1, 1, 1}, {3, 3, 3})) hollow.push_back(std::move(face));
  // Inside the unit cube, placed so that the probe direction leaves it exactly through the edge x = y = 1, where the
  // two faces that meet there could count the crossing twice or not at all.
  const P before_edge = P{1, 1, 0.5} - ProbeDirection() * 0.3;
  struct Row {
    const char* name;
    std::vector<FacePolygon> faces;
    P point;
    // Holds nullopt where no ray gives a clear answer, which is different from false. An empty
    // face list expects false: the ray meets nothing, so it is clear with zero crossings.
    std::optional<bool> inside;
  };
  const std::vector<Row> rows = {
      {"centre of a unit cube", BoxPolygons({0, 0, 0}, {1, 1, 1}), {0.5, 0.5, 0.5}, true},
      {"beside a unit cube", BoxPolygons({0, 0, 0}, {1, 1, 1}), {1.5, 0.5, 0.5}, false},
      {"below a unit cube, the probe passing through it", BoxPolygons({0, 0, 0}, {1, 1, 1}), {0.2, 0.2, -0.5}, false},
      {"in the wall of a hollow box", hollow, {0.5, 2, 2}, true},
      {"in the cavity of a hollow box", hollow, {2, 2, 2}, false},
      {"the probe leaving through a cube edge", BoxPolygons({0, 0, 0}, {1, 1, 1}), before_edge, true},
      {"every ray meeting a face boundary", CornersOnEveryRay(), {0, 0, 0}, std::nullopt},
      {"no faces", {}, {0, 0, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PointInsideFaces(row.faces, row.point), row.inside);
    geometry::BoxTree tree;
    // The same question is asked again with a tree built over the faces' boxes. Passing a tree
    // must not change any answer, the undecided case and the empty list included.
    tree.Build(FaceBoxes(row.faces, 2e-7));
    EXPECT_EQ(PointInsideFaces(row.faces, row.point, &tree), row.inside) << "through the tree";
  }
}

TEST(ShellsTest, ContainmentAndRayHitsOfOneFace) {
  // A 4 by 4 square in z = 1 with a 2 by 2 hole in its middle.
  const FacePolygon face{{{{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}}, {{1, 1, 1}, {1, 3, 1}, {3, 3, 1}, {3, 1, 1}}},
                         {0, 0, 1}};
  struct ContainsRow {
    const char* name;
    P point;
    bool contained;
  };
  // Contains looks only at the projection along the normal: the point at height 7 counts as
  // contained although the face lies at z = 1. Whether a point is on the plane has to be checked
  // separately.
  const std::vector<ContainsRow> contains_rows = {
      {"between the outer loop and the hole", {0.5, 2, 1}, true},
      {"in the hole", {2, 2, 1}, false},
      {"outside", {5, 2, 1}, false},
      {"above the face, projected into it", {0.5, 0.5, 7}, true},
  };
  for (const ContainsRow& row : contains_rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(face.Contains(row.point), row.contained);
  }
  // A face without loops contains nothing. The extra parentheses are needed because the
  // preprocessor would otherwise split the braced initializer at its commas into several macro
  // arguments.
  EXPECT_FALSE((FacePolygon{{}, {0, 0, 1}}.Contains({0, 0, 0})));

  struct RayRow {
    const char* name;
    P origin;
    V direction;
    bool hit;
  };
  // A hit needs a crossing strictly ahead of the origin, so an origin on the plane does not count,
  // and the direction need not have unit length. In the last row the ray drops 1e-11 over a length
  // of 1 and lands at (1.5, 0.5, 1), between the outer loop and the hole. A slope of 1e-11 must
  // therefore still count as crossing, while 1e-13 is treated as parallel.
  const std::vector<RayRow> ray_rows = {
      {"straight down onto the face", {0.5, 0.5, 3}, {0, 0, -1}, true},
      {"up from below", {0.5, 0.5, -3}, {0, 0, 2}, true},
      {"face behind the origin", {0.5, 0.5, 3}, {0, 0, 1}, false},
      {"origin on the face's plane", {0.5, 0.5, 1}, {0, 0, 1}, false},
      {"through the hole", {2, 2, 3}, {0, 0, -1}, false},
      {"parallel within the tolerance", {0.5, 0.5, 1.5}, {1, 0, -1e-13}, false},
      {"nearly parallel but beyond the tolerance", {0.5, 0.5, 1 + 1e-11}, {1, 0, -1e-11}, true},
  };
  for (const RayRow& row : ray_rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(face.HitByRay(row.origin, row.direction), row.hit);
  }
}

TEST(ShellsTest, FaceInteriorPointLiesInTheWidestSpanOfTheScanLine) {
  // The scan line lies at the fraction 0.5137 of the face's height in its own frame. The frame's y
  // runs along world -x, so the unit square covers y from -1 to 0 and the line is at -1 + 0.5137 =
  // -0.4863, which is world x = 0.4863, written as -scan below.
  const double scan = 0.5137 - 1;
  struct Row {
    const char* name;
    std::vector<std::vector<P>> loops;
    V normal;
    std::optional<P> expected;
  };
  // The point is the middle of the widest span. In the square with a hole, the line at world x = 4
  // - 4 * 0.5137 = 1.9452 meets the hole between y = 1 and y = 2. That leaves the spans 0 to 1 and
  // 2 to 4, and the middle of the wider one is y = 3. The last row has no extent across the scan
  // lines, so there is no span to choose.
  const std::vector<Row> rows = {
      {"unit square", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, {0, 0, 1}, P{-scan, 0.5, 0}},
      // In the face's frame x runs along world y and y along world -x, so the scan line crosses the hole, which
      // leaves a span of width 1 below it and one of width 2 above it in world y.
      {"square with a hole off the middle",
       {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 2, 0}, {3, 2, 0}, {3, 1, 0}}},
       {0, 0, 1},
       P{4 - 4 * 0.5137, 3, 0}},
      {"no loops", {}, {0, 0, 1}, std::nullopt},
      {"empty outer loop", {{}}, {0, 0, 1}, std::nullopt},
      {"flat along the scan direction", {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}}, {0, 0, 1}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<P> point = FaceInteriorPoint(row.loops, row.normal);
    // ASSERT, since the lines below dereference both optionals. Rows that expect no point are
    // finished after this check.
    ASSERT_EQ(point.has_value(), row.expected.has_value());
    if (!point) continue;
    EXPECT_NEAR(point->x, row.expected->x, 1e-12);
    EXPECT_NEAR(point->y, row.expected->y, 1e-12);
    EXPECT_NEAR(point->z, row.expected->z, 1e-12);
  }
}

}  // namespace
}  // namespace model::detail
