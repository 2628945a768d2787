// Tests of the vertex, edge, curve, loop and edge-use handles on built models.
#include <gtest/gtest.h>

#include "BuilderShapes.h"
#include "CheckLog.h"
#include "HandleExpectations.h"
#include "core/detail/ModelState.h"

namespace model {
namespace {

using test::Ids;
using test::P3;
using test::V3;
using A = cgmath::Affine3<double>;

// Two unit squares side by side sharing the edge from (1,0) to (1,1), plus a loose edge and a curve.
struct TwoSquares {
  // Returned together with the handles so that the tests can reach the built state as well as the
  // single entities.
  Model model;
  Vertex shared_bottom;
  Edge shared;
  Edge loose;
  Face left;
  Face right;
  Curve curve;
  ArcCurve arc;
  Curve empty_curve;
};

// Builds the shared model in the order the builder calls need: vertices, edges, edge uses, loops,
// faces and curves. The handles are taken before Build and are used by the tests after it.
TwoSquares MakeTwoSquares() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  // Vertices 0 to 3 run counter-clockwise around the left square, 4 and 5 close the right one, and
  // 6 is the far end of the loose edge.
  const std::vector<Vertex> v = {b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {1, 0, 0}),
                                 b.AddVertex(root, {1, 1, 0}), b.AddVertex(root, {0, 1, 0}),
                                 b.AddVertex(root, {2, 0, 0}), b.AddVertex(root, {2, 1, 0}),
                                 b.AddVertex(root, {5, 5, 5})};
  // Edge names give the vertex indices in direction order: e12 starts at vertex 1 and ends at
  // vertex 2.
  const auto edge = [&](int i, int j) { return b.AddEdge(root, v[i], v[j], std::nullopt, false, false, false); };
  const Edge e01 = edge(0, 1), e12 = edge(1, 2), e23 = edge(2, 3), e30 = edge(3, 0);
  const Edge e14 = edge(1, 4), e45 = edge(4, 5), e52 = edge(5, 2);
  const Edge loose = edge(3, 6);
  const auto face = [&](std::vector<std::pair<Edge, bool>> uses_of) {
    std::vector<EdgeUse> uses;
    // Each face gets its own edge uses, so a shared edge can run forward in one loop and reversed
    // in another.
    for (const auto& [e, reversed] : uses_of) uses.push_back(b.AddEdgeUse(root, e, reversed));
    const std::vector<Loop> loops = {b.AddLoop(root, uses)};
    return b.AddFace(root, loops, std::nullopt, false, std::nullopt);
  };
  const Face left = face({{e01, false}, {e12, false}, {e23, false}, {e30, false}});
  // The loop runs 1, 4, 5, 2 and back to 1. The last step goes against e12, hence the reversed
  // use; a forward one would not continue from vertex 2.
  const Face right = face({{e14, false}, {e45, false}, {e52, false}, {e12, true}});
  const std::vector<Edge> chain = {e01, e14};
  // Both edges lie on the x axis and are 1 long, which gives the curve a length of 2.
  const Curve curve = b.AddCurve(root, chain);
  const std::vector<Edge> arc_edges = {e45};
  // The start direction (0, -1, 0) and radius 0.5 around (2, 0.5) lead to (2, 0), the start of
  // e45. Half a turn later, at about 3.14, the arc is at its end (2, 1).
  const ArcCurve arc = b.AddArcCurve(root, arc_edges, {2, 0.5, 0}, 0.5, {0, 0, 1}, {0, -1, 0}, 0, 3.14, false);
  const Curve empty_curve = b.AddCurve(root, {});
  auto model = b.Build();
  // The fatal ASSERT macros return without a value, so a function with a result can only use
  // EXPECT.
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), v[1], e12, loose, left, right, curve, arc, empty_curve};
}

TEST(TopologyHandlesTest, VerticesAndEdgesFindTheirNeighbours) {
  const TwoSquares s = MakeTwoSquares();
  EXPECT_EQ(s.shared_bottom.GetPosition(), (P3{1, 0, 0}));
  // e01, e12 and e14 meet at (1, 0, 0), ascending by id.
  const std::vector<Edge> at_vertex = s.shared_bottom.GetEdges();
  ASSERT_EQ(at_vertex.size(), 3u);
  const std::vector<uint64_t> at_vertex_ids = Ids(at_vertex);
  // Sorted by id and not by the order in which the edges run around the vertex.
  EXPECT_TRUE(std::is_sorted(at_vertex_ids.begin(), at_vertex_ids.end()));
  EXPECT_NE(std::find(at_vertex.begin(), at_vertex.end(), s.shared), at_vertex.end());

  // The left face was built first and is expected first.
  EXPECT_EQ(Ids(s.shared.GetFaces()), (std::vector<uint64_t>{s.left.GetId().GetValue(), s.right.GetId().GetValue()}));
  // The loose edge belongs to no loop, so the list is empty.
  EXPECT_TRUE(s.loose.GetFaces().empty());
  EXPECT_EQ(s.shared.GetStart(), s.shared_bottom);
  EXPECT_EQ(s.shared.GetEnd().GetPosition(), (P3{1, 1, 0}));
  EXPECT_FALSE(s.shared.GetMaterial().has_value());
}

TEST(TopologyHandlesTest, FaceUsingAnEdgeTwiceIsListedOnce) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const std::vector<Vertex> v = {b.AddVertex(root, {0, 0, 0}), b.AddVertex(root, {4, 0, 0}),
                                 b.AddVertex(root, {4, 4, 0}), b.AddVertex(root, {0, 4, 0}),
                                 b.AddVertex(root, {2, 1, 0})};
  const auto edge = [&](int i, int j) { return b.AddEdge(root, v[i], v[j], std::nullopt, false, false, false); };
  const Edge ab = edge(0, 1), bc = edge(1, 2), cd = edge(2, 3), da = edge(3, 0), be = edge(1, 4);
  // The outer loop runs out along the dangling edge be and back.
  std::vector<EdgeUse> uses;
  // Each use starts where the previous one ends: from b out to the inner vertex, back to b, then
  // on to c.
  for (const auto& [e, reversed] : std::vector<std::pair<Edge, bool>>{
           {ab, false}, {be, false}, {be, true}, {bc, false}, {cd, false}, {da, false}}) {
    uses.push_back(b.AddEdgeUse(root, e, reversed));
  }
  const Face face = b.AddFace(root, std::vector<Loop>{b.AddLoop(root, uses)}, std::nullopt, false, std::nullopt);
  auto model = b.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  // Two uses of the same edge lead to the same face, so the search has to drop the duplicate.
  EXPECT_EQ(Ids(be.GetFaces()), std::vector<uint64_t>{face.GetId().GetValue()});
}

TEST(TopologyHandlesTest, ReversedEdgeUseRunsFromTheEdgesEndToItsStart) {
  const TwoSquares s = MakeTwoSquares();
  const std::vector<EdgeUse> uses = s.right.GetOuterLoop().GetEdgeUses();
  ASSERT_EQ(uses.size(), 4u);
  // The fourth use of the right loop is the one built from e12 with the reversed flag.
  const EdgeUse& back = uses[3];
  EXPECT_TRUE(back.IsReversed());
  EXPECT_EQ(back.GetEdge(), s.shared);
  // The use swaps the ends; the edge itself keeps its direction for the other face.
  EXPECT_EQ(back.GetStart(), s.shared.GetEnd());
  EXPECT_EQ(back.GetEnd(), s.shared.GetStart());
  EXPECT_EQ(back.GetFace(), s.right);
  EXPECT_FALSE(uses[0].IsReversed());
  EXPECT_EQ(uses[0].GetStart(), uses[0].GetEdge().GetStart());
  EXPECT_EQ(s.right.GetOuterLoop().GetFace(), s.right);
}

// The transformation is an argument of each query and leaves the model as it is, so the rows do
// not affect one another.
TEST(TopologyHandlesTest, LengthsAndAreasFollowTheTransformation) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Vertex o = b.AddVertex(root, {0, 0, 0});
  // A 3-4-5 triangle, so the untransformed length is exactly 5.
  const Vertex p = b.AddVertex(root, {3, 4, 0});
  const Edge edge = b.AddEdge(root, o, p, std::nullopt, false, false, false);
  const Face square = test::AddPolygonFace(b, root, {test::Square(0, 0, 1)});
  // Runs clockwise seen from above, so a signed area would be negative; the result must be
  // positive for both windings.
  const Face clockwise = test::AddPolygonFace(b, root, {{{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}}});
  auto model = b.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  EXPECT_EQ(edge.GetStartPosition(), (P3{0, 0, 0}));
  EXPECT_EQ(edge.GetEndPosition(), (P3{3, 4, 0}));

  struct Row {
    const char* name;
    A transform;
    double length;
    double area;
  };
  const Row rows[] = {
      {"identity", A(), 5, 1},
      {"uniform scale", A::Scaling(2, 2, 2), 10, 4},
      {"translation", A::Translation({7, -3, 2}), 5, 1},
      {"non-uniform scale", A::Scaling(2, 3, 1), std::hypot(6.0, 12.0), 6},
      {"rotation", A::Rotation({1, 1, 1}, {1, 2, 3}, 33), 5, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An uneven scale has no single factor for the length: (3, 4) becomes (6, 12), so the ends
    // must be transformed before measuring. The area in that row grows by 2 * 3 = 6.
    EXPECT_NEAR(edge.GetLength(row.transform), row.length, 1e-12);
    EXPECT_NEAR(square.GetOuterLoop().GetArea(row.transform), row.area, 1e-12);
    EXPECT_NEAR(clockwise.GetOuterLoop().GetArea(row.transform), row.area, 1e-12);
  }
}

TEST(TopologyHandlesTest, CurvesReadTheirEdgesAndArcGeometry) {
  const TwoSquares s = MakeTwoSquares();
  EXPECT_EQ(s.curve.GetEdges().size(), 2u);
  EXPECT_NEAR(s.curve.GetLength(A()), 2.0, 1e-12);
  EXPECT_NEAR(s.curve.GetLength(A::Scaling(3, 1, 1)), 6.0, 1e-12);
  // The length is a sum over the edges, so a curve without edges gives 0.
  EXPECT_EQ(s.empty_curve.GetLength(A()), 0.0);

  const std::optional<Curve> of_edge = s.arc.GetEdges().front().GetCurve();
  ASSERT_TRUE(of_edge.has_value());
  // The edge returns a general curve handle; the entity type behind it shows that it is an arc.
  EXPECT_EQ(of_edge->GetType(), EntityType::kArcCurve);
  EXPECT_EQ(s.arc.GetCenter(), (P3{2, 0.5, 0}));
  EXPECT_EQ(s.arc.GetRadius(), 0.5);
  EXPECT_EQ(s.arc.GetNormal(), (V3{0, 0, 1}));
  EXPECT_EQ(s.arc.GetXAxis(), (V3{0, -1, 0}));
  EXPECT_EQ(s.arc.GetStartAngle(), 0.0);
  // Arc values come back exactly as they were given to the builder, so they are compared without a
  // tolerance.
  EXPECT_EQ(s.arc.GetEndAngle(), 3.14);
  EXPECT_FALSE(s.arc.IsCircle());
  EXPECT_EQ(s.curve.GetEdges().front().GetCurve()->GetType(), EntityType::kCurve);
  EXPECT_FALSE(s.loose.GetCurve().has_value());

  // An edge whose curve was erased reports none.
  const std::vector<Edge> chain = s.curve.GetEdges();
  // Sets the flag directly in the state. The entity stays in place and the edge may still refer to
  // it, so the lookup has to respect the flag.
  s.model.GetState()->entities[s.curve.GetId()].deleted = true;
  EXPECT_FALSE(chain.front().GetCurve().has_value());
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(TopologyHandlesDeathTest, AccessorOnAnotherTypeEndsTheProcess) {
  const TwoSquares s = MakeTwoSquares();
  // EXPECT_DEATH matches its pattern against the standard error of the dying process, so the check
  // messages must be sent there first.
  test::LogChecksToStderr();
  // A handle is a state and an id. Building one with the wrong type succeeds; the mismatch is
  // found only when an accessor resolves it.
  const Vertex not_a_vertex(s.shared.GetState(), s.shared.GetId());
  EXPECT_DEATH(not_a_vertex.GetPosition(), "does not resolve as its requested type");
  const Loop not_a_loop(s.left.GetState(), s.left.GetId());
  EXPECT_DEATH(not_a_loop.GetArea(A()), "does not resolve as its requested type");
}

}  // namespace
}  // namespace model
