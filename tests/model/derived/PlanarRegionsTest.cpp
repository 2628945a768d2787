// Tests of the regions traced from coplanar edges: outer loops, holes, nesting and what bounds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "TestModel.h"
#include "derived/detail/PlanarRegions.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail {
namespace {

using P3 = cgmath::Point3<double>;

// Edges drawn into a test model in the plane z = 0, or the plane of `frame` for the tilted cases.
class RegionSketch {
 public:
  // A closed chain through new vertices; returns its edges.
  std::vector<EntityId> Polygon(const std::vector<P3>& points) {
    std::vector<EntityId> vertices;
    for (const P3& p : points) vertices.push_back(model_.AddVertex(p));
    std::vector<EntityId> edges;
    for (size_t i = 0; i < vertices.size(); ++i)
      edges.push_back(Edge(vertices[i], vertices[(i + 1) % vertices.size()]));
    return edges;
  }
  EntityId Vertex(const P3& p) { return model_.AddVertex(p); }
  EntityId Edge(EntityId a, EntityId b) {
    const EntityId edge = model_.AddEdge(a, b);
    all_edges_.push_back(edge);
    return edge;
  }
  // The vertex of an existing edge.
  EntityId Start(EntityId edge) const { return model_.state->entities[edge].payload.Get<EdgeRecord>().start; }

  std::vector<PlanarRegion> Discover(const Plane& plane) const {
    return DiscoverPlanarRegions(*model_.state, all_edges_, plane);
  }
  std::vector<PlanarRegion> Discover() const { return Discover(MakeNormalFrame({0, 0, 0}, {0, 0, 1})); }

  // The vertices at which the loop enters each edge, after checking that each edge leaves where the one before ends.
  std::vector<P3> LoopPoints(const LoopEdges& loop) const {
    std::vector<P3> points;
    EXPECT_EQ(loop.edges.size(), loop.reversed.size());
    for (size_t i = 0; i < loop.edges.size(); ++i) {
      const auto [entry, exit] = Ends(loop, i);
      const auto [next_entry, next_exit] = Ends(loop, (i + 1) % loop.edges.size());
      EXPECT_EQ(exit, next_entry) << "loop breaks after edge " << i;
      points.push_back(Position(entry));
    }
    return points;
  }

  // Every region's loop is closed, turns counter-clockwise about the plane's normal, matches its polygon and area
  // and holds its sample; every hole turns the other way.
  void ExpectWellFormed(const std::vector<PlanarRegion>& regions, const Plane& plane) const {
    for (const PlanarRegion& region : regions) {
      const std::vector<P3> points = LoopPoints(region);
      ASSERT_EQ(region.polygon.size(), points.size());
      for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(region.polygon[i], plane.Project(points[i]));
      EXPECT_GT(region.area, 0.0);
      EXPECT_DOUBLE_EQ(region.area, SignedArea2D(region.polygon));
      EXPECT_TRUE(PointInPolygon2D(region.polygon, region.sample));
      ExpectNormal(points, plane.normal);
      for (const LoopEdges& hole : region.holes) ExpectNormal(LoopPoints(hole), -plane.normal);
    }
  }

  // The unordered edge set of a loop, to compare loops that may start anywhere.
  static std::vector<EntityId> EdgeSet(const LoopEdges& loop) {
    std::vector<EntityId> edges = loop.edges;
    std::ranges::sort(edges);
    return edges;
  }
  static std::vector<EntityId> EdgeSet(std::vector<EntityId> edges) {
    std::ranges::sort(edges);
    return edges;
  }

 private:
  std::pair<EntityId, EntityId> Ends(const LoopEdges& loop, size_t i) const {
    const EdgeRecord& edge = model_.state->entities[loop.edges[i]].payload.Get<EdgeRecord>();
    return loop.reversed[i] ? std::pair(edge.end, edge.start) : std::pair(edge.start, edge.end);
  }
  P3 Position(EntityId vertex) const { return model_.state->entities[vertex].payload.Get<VertexRecord>().position; }
  static void ExpectNormal(const std::vector<P3>& points, const cgmath::Vector3<double>& expected) {
    const auto normal = geometry::PolygonNormal(points);
    ASSERT_TRUE(normal.has_value());
    EXPECT_NEAR(cgmath::Dot(*normal, expected), 1.0, 1e-12);
  }

  test::TestModel model_;
  std::vector<EntityId> all_edges_;
};

std::vector<P3> Square(double x0, double y0, double side) {
  return {{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
}

TEST(PlanarRegionsTest, NothingBoundedGivesNothing) {
  RegionSketch empty;
  EXPECT_TRUE(empty.Discover().empty());

  RegionSketch open;  // a path, a star of edges and two coincident edges between the same vertices
  const EntityId a = open.Vertex({0, 0, 0});
  const EntityId b = open.Vertex({1, 0, 0});
  const EntityId c = open.Vertex({1, 1, 0});
  open.Edge(a, b);
  open.Edge(b, c);
  open.Edge(b, open.Vertex({2, 0, 0}));
  open.Edge(c, open.Vertex({5, 5, 0}));
  open.Edge(c, open.Vertex({5, 5, 0}));
  open.Edge(a, open.Vertex({-1, -1, 0}));
  open.Edge(a, open.Vertex({-1, -1, 0}));
  EXPECT_TRUE(open.Discover().empty());
}

TEST(PlanarRegionsTest, SquareIsOneRegionWithoutHolesOrParent) {
  RegionSketch sketch;
  const std::vector<EntityId> square = sketch.Polygon(Square(0, 0, 1));
  const auto regions = sketch.Discover();
  ASSERT_EQ(regions.size(), 1u);
  sketch.ExpectWellFormed(regions, MakeNormalFrame({0, 0, 0}, {0, 0, 1}));
  EXPECT_DOUBLE_EQ(regions[0].area, 1.0);
  EXPECT_EQ(RegionSketch::EdgeSet(regions[0]), RegionSketch::EdgeSet(square));
  EXPECT_TRUE(regions[0].holes.empty());
  EXPECT_FALSE(regions[0].parent.has_value());
}

TEST(PlanarRegionsTest, LoopsTurnCounterClockwiseAboutThePlaneNormal) {
  for (const cgmath::Vector3<double> normal : {cgmath::Vector3<double>{0, 0, 1}, cgmath::Vector3<double>{0, 0, -1}}) {
    RegionSketch sketch;
    sketch.Polygon(Square(0, 0, 2));
    sketch.Polygon(Square(0.5, 0.5, 1));
    const Plane plane = MakeNormalFrame({0, 0, 0}, normal);
    const auto regions = sketch.Discover(plane);
    ASSERT_EQ(regions.size(), 2u);
    sketch.ExpectWellFormed(regions, plane);
  }
}

TEST(PlanarRegionsTest, SquaresSharingAnEdgeRunItBothWays) {
  RegionSketch sketch;
  const std::vector<EntityId> left = sketch.Polygon(Square(0, 0, 1));
  const EntityId b = sketch.Start(left[1]);  // (1, 0)
  const EntityId c = sketch.Start(left[2]);  // (1, 1)
  const EntityId e = sketch.Vertex({2, 0, 0});
  const EntityId f = sketch.Vertex({2, 1, 0});
  sketch.Edge(b, e);
  sketch.Edge(e, f);
  sketch.Edge(f, c);
  const auto regions = sketch.Discover();
  ASSERT_EQ(regions.size(), 2u);
  sketch.ExpectWellFormed(regions, MakeNormalFrame({0, 0, 0}, {0, 0, 1}));
  for (const PlanarRegion& region : regions) {
    EXPECT_DOUBLE_EQ(region.area, 1.0);
    EXPECT_TRUE(region.holes.empty());
    EXPECT_FALSE(region.parent.has_value());
  }
  // The shared edge b-c: one region runs it from b to c, the other from c to b.
  std::vector<bool> directions;
  for (const PlanarRegion& region : regions) {
    const auto at = std::ranges::find(region.edges, left[1]);
    ASSERT_NE(at, region.edges.end());
    directions.push_back(region.reversed[at - region.edges.begin()]);
  }
  EXPECT_NE(directions[0], directions[1]);
}

TEST(PlanarRegionsTest, SquareSplitByADiagonalGivesTwoTriangles) {
  RegionSketch sketch;
  const std::vector<EntityId> square = sketch.Polygon(Square(0, 0, 1));
  sketch.Edge(sketch.Start(square[0]), sketch.Start(square[2]));
  const auto regions = sketch.Discover();
  ASSERT_EQ(regions.size(), 2u);
  sketch.ExpectWellFormed(regions, MakeNormalFrame({0, 0, 0}, {0, 0, 1}));
  for (const PlanarRegion& region : regions) {
    EXPECT_EQ(region.edges.size(), 3u);
    EXPECT_DOUBLE_EQ(region.area, 0.5);
    EXPECT_TRUE(region.holes.empty());
  }
}

// A square with a square inside it: the inner square is a hole of the outer region and a region of its own. Edges
// that bound nothing (a bridge to the inner square, a dangling edge, a second edge beside one side) change nothing.
TEST(PlanarRegionsTest, SeparatePieceInsideIsAHoleAndARegion) {
  enum class Extra { kNone, kBridge, kDangling, kCoincident };
  for (const Extra extra : {Extra::kNone, Extra::kBridge, Extra::kDangling, Extra::kCoincident}) {
    SCOPED_TRACE(static_cast<int>(extra));
    RegionSketch sketch;
    const std::vector<EntityId> outer = sketch.Polygon(Square(0, 0, 3));
    const std::vector<EntityId> inner = sketch.Polygon(Square(1, 1, 1));
    if (extra == Extra::kBridge) sketch.Edge(sketch.Start(outer[0]), sketch.Start(inner[0]));
    if (extra == Extra::kDangling) sketch.Edge(sketch.Start(inner[1]), sketch.Vertex({2.5, 0.5, 0}));
    if (extra == Extra::kCoincident) sketch.Edge(sketch.Start(inner[1]), sketch.Start(inner[0]));
    const auto regions = sketch.Discover();
    ASSERT_EQ(regions.size(), 2u);
    sketch.ExpectWellFormed(regions, MakeNormalFrame({0, 0, 0}, {0, 0, 1}));
    const PlanarRegion& big = regions[0];
    const PlanarRegion& small = regions[1];
    EXPECT_EQ(RegionSketch::EdgeSet(big), RegionSketch::EdgeSet(outer));
    EXPECT_FALSE(big.parent.has_value());
    ASSERT_EQ(big.holes.size(), 1u);
    EXPECT_EQ(RegionSketch::EdgeSet(big.holes[0]), RegionSketch::EdgeSet(inner));
    EXPECT_EQ(small.parent, 0u);
    EXPECT_TRUE(small.holes.empty());
    EXPECT_DOUBLE_EQ(small.area, 1.0);
  }
}

TEST(PlanarRegionsTest, NestedPiecesEachHoleTheOneAround) {
  RegionSketch sketch;
  const std::vector<EntityId> outer = sketch.Polygon(Square(0, 0, 9));
  const std::vector<EntityId> middle = sketch.Polygon(Square(2, 2, 5));
  const std::vector<EntityId> inner = sketch.Polygon(Square(4, 4, 1));
  const auto regions = sketch.Discover();
  ASSERT_EQ(regions.size(), 3u);
  sketch.ExpectWellFormed(regions, MakeNormalFrame({0, 0, 0}, {0, 0, 1}));
  EXPECT_FALSE(regions[0].parent.has_value());
  EXPECT_EQ(regions[1].parent, 0u);
  EXPECT_EQ(regions[2].parent, 1u);
  ASSERT_EQ(regions[0].holes.size(), 1u);
  EXPECT_EQ(RegionSketch::EdgeSet(regions[0].holes[0]), RegionSketch::EdgeSet(middle));
  ASSERT_EQ(regions[1].holes.size(), 1u);
  EXPECT_EQ(RegionSketch::EdgeSet(regions[1].holes[0]), RegionSketch::EdgeSet(inner));
  EXPECT_TRUE(regions[2].holes.empty());
}

// Two squares meeting at one corner: the walk around both passes that corner twice, so it bounds nothing.
TEST(PlanarRegionsTest, FigureEightIsTwoRegionsAndNoOuterBoundary) {
  RegionSketch sketch;
  const std::vector<EntityId> first = sketch.Polygon(Square(0, 0, 1));
  const EntityId corner = sketch.Start(first[2]);  // (1, 1)
  const EntityId b = sketch.Vertex({2, 1, 0});
  const EntityId c = sketch.Vertex({2, 2, 0});
  const EntityId d = sketch.Vertex({1, 2, 0});
  sketch.Edge(corner, b);
  sketch.Edge(b, c);
  sketch.Edge(c, d);
  sketch.Edge(d, corner);
  const auto regions = sketch.Discover();
  ASSERT_EQ(regions.size(), 2u);
  sketch.ExpectWellFormed(regions, MakeNormalFrame({0, 0, 0}, {0, 0, 1}));
  for (const PlanarRegion& region : regions) {
    EXPECT_TRUE(region.holes.empty());
    EXPECT_FALSE(region.parent.has_value());
  }
}

// The same figure eight inside a larger square: its lobes cut their own reversed boundaries as two holes.
TEST(PlanarRegionsTest, NestedFigureEightCutsOneHolePerLobe) {
  RegionSketch sketch;
  sketch.Polygon(Square(-2, -2, 6));
  const std::vector<EntityId> first = sketch.Polygon(Square(0, 0, 1));
  const EntityId corner = sketch.Start(first[2]);
  const EntityId b = sketch.Vertex({2, 1, 0});
  const EntityId c = sketch.Vertex({2, 2, 0});
  const EntityId d = sketch.Vertex({1, 2, 0});
  const std::vector<EntityId> second = {sketch.Edge(corner, b), sketch.Edge(b, c), sketch.Edge(c, d),
                                        sketch.Edge(d, corner)};
  const auto regions = sketch.Discover();
  ASSERT_EQ(regions.size(), 3u);
  sketch.ExpectWellFormed(regions, MakeNormalFrame({0, 0, 0}, {0, 0, 1}));
  ASSERT_EQ(regions[0].holes.size(), 2u);
  EXPECT_EQ(RegionSketch::EdgeSet(regions[0].holes[0]), RegionSketch::EdgeSet(first));
  EXPECT_EQ(RegionSketch::EdgeSet(regions[0].holes[1]), RegionSketch::EdgeSet(second));
  EXPECT_EQ(regions[1].parent, 0u);
  EXPECT_EQ(regions[2].parent, 0u);
}

// A chain far longer than a call stack could follow: its edges are all bridges.
TEST(PlanarRegionsTest, LongChainsAreBridges) {
  RegionSketch sketch;
  const std::vector<EntityId> square = sketch.Polygon(Square(0, 0, 1));
  EntityId previous = sketch.Start(square[0]);
  for (int i = 1; i <= 200000; ++i) {
    const EntityId next = sketch.Vertex({-1e-5 * i, -1e-5 * i, 0});
    sketch.Edge(previous, next);
    previous = next;
  }
  const auto regions = sketch.Discover();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(RegionSketch::EdgeSet(regions[0]), RegionSketch::EdgeSet(square));
}

}  // namespace
}  // namespace model::detail
