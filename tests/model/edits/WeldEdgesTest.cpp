// Tests of welding edges into a curve, and of curves kept through the edits a user makes around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/Curve.h"
#include "model/Face.h"

namespace model {
namespace weld_edges_test {

using test::P3;
using test::drawing::CommitOutline;
using test::drawing::CurveChains;
using test::drawing::EmptyModel;
using test::drawing::IdsOf;
using test::drawing::kLineFill;

// The points a curve passes, from its first edge's start on.
std::vector<P3> CurvePoints(const Curve& curve) {
  // The curve must have at least one edge. Only the first start is read, then each end, so n edges
  // give n + 1 points and a closed curve repeats its first point last. An edge left facing
  // backwards would show up as a wrong point.
  const std::vector<Edge> edges = curve.GetEdges();
  std::vector<P3> points{edges.front().GetStart().GetPosition()};
  for (const Edge& edge : edges) points.push_back(edge.GetEnd().GetPosition());
  return points;
}

// Commits whether or not the weld succeeded and returns the weld's own result, so the caller has
// to check it before using the curve.
std::expected<Curve, ModelError> CommitWeld(Model& model, const std::vector<Edge>& edges) {
  auto operation = model.BeginOperation("weld");
  EXPECT_TRUE(operation.has_value());
  auto welded = model.GetRootEntities().WeldEdges(*operation, edges);
  EXPECT_TRUE(operation->Commit().has_value());
  return welded;
}

// A path of edges through points along the x axis, built as one curve or as plain edges; vertex ids grow with x.
struct Path {
  Model model;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
};

// Adds all edges + 1 vertices before any edge, in order of x, which is what makes the ids grow
// with x. Edge i runs from x = i to x = i + 1, so tests can use an index as a position.
Path StraightPath(int edges, bool as_curve) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  // The empty model only fills the member until the built one replaces it at the end.
  Path path{EmptyModel(), {}, {}};
  for (int x = 0; x <= edges; ++x) path.vertices.push_back(builder.AddVertex(root, {double(x), 0, 0}));
  for (int i = 0; i < edges; ++i) {
    path.edges.push_back(
        builder.AddEdge(root, path.vertices[i], path.vertices[i + 1], std::nullopt, false, false, false));
  }
  if (as_curve) builder.AddCurve(root, path.edges);
  path.model = *builder.Build();
  return path;
}

// A unit square face in the xy plane facing up, whose edges run counter-clockwise from the origin; vertex ids
// follow the corners in that order.
struct SquareFace {
  Model model;
  std::vector<Edge> edges;
  Face face;
};

// The edges are collected from the face's outer loop, so index 0 is the side from (0,0) to (1,0),
// 1 the side up to (1,1), 2 the side to (0,1) and 3 the side back to the origin. The cases that
// weld by index depend on this order.
SquareFace SquareWithFace() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Face face = test::AddPolygonFace(builder, root, {test::Square(0, 0, 1)});
  Model model = *builder.Build();
  std::vector<Edge> edges;
  for (const EdgeUse& use : face.GetOuterLoop().GetEdgeUses()) edges.push_back(use.GetEdge());
  return {std::move(model), std::move(edges), face};
}

// Measures the length of the difference, so a flipped unit normal fails with a value of 2 instead
// of passing as parallel.
void ExpectNormalNear(const Face& face, const cgmath::Vector3<double>& expected) {
  const std::optional<cgmath::Vector3<double>> normal = face.GetNormal();
  ASSERT_TRUE(normal.has_value());
  EXPECT_NEAR(cgmath::Length(*normal - expected), 0.0, 1e-12);
}

TEST(WeldEdgesTest, OneEdgeWeldsIntoACurveOfOneEdge) {
  Path path = StraightPath(1, false);
  auto welded = CommitWeld(path.model, path.edges);
  ASSERT_TRUE(welded.has_value()) << welded.error().message;
  EXPECT_EQ(welded->GetType(), EntityType::kCurve);
  EXPECT_EQ(IdsOf(welded->GetEdges()), IdsOf(path.edges));
  // Checks the link from the edge to its curve as well as the curve's list of edges, since the two
  // could disagree.
  EXPECT_EQ(path.edges.front().GetCurve()->GetId(), welded->GetId());
  test::ExpectValidModel(path.model);
}

TEST(WeldEdgesTest, ScrambledOpenChainRunsFromItsHigherEnd) {
  Path path = StraightPath(4, false);
  // The chain's ends are x = 0 and x = 4, and the vertex at 4 has the higher id, so the curve
  // starts there whatever order the edges are given in. Each edge was built towards larger x, so
  // all four have to be turned to run from 4 down to 0.
  auto welded = CommitWeld(path.model, {path.edges[2], path.edges[0], path.edges[3], path.edges[1]});
  ASSERT_TRUE(welded.has_value()) << welded.error().message;
  EXPECT_EQ(CurvePoints(*welded), (std::vector<P3>{{4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
  const std::vector<Edge> reversed_order{path.edges[3], path.edges[2], path.edges[1], path.edges[0]};
  EXPECT_EQ(IdsOf(welded->GetEdges()), IdsOf(reversed_order));
  test::ExpectValidModel(path.model);
}

TEST(WeldEdgesTest, TurnedEdgesKeepTheirFaceFacingTheSameWay) {
  struct Case {
    std::string name;
    std::vector<size_t> welded;  // indices into the square's edges, in the order given
    std::vector<P3> points;
  };
  // In the open case the ends are the origin and (1,1), and the curve starts at (1,1), the later
  // vertex. The closed case has no ends: it starts at the origin and goes first to (0,1). Both run
  // against the face's loop, so every welded edge is turned while the face has to stay as it was.
  const std::vector<Case> cases{
      {"open chain", {0, 1}, {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
      {"closed chain from its lowest vertex", {2, 3, 0, 1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SquareFace square = SquareWithFace();
    std::vector<Edge> edges;
    for (const size_t i : c.welded) edges.push_back(square.edges[i]);
    auto welded = CommitWeld(square.model, edges);
    ASSERT_TRUE(welded.has_value()) << welded.error().message;
    EXPECT_EQ(CurvePoints(*welded), c.points);
    // The face handle was taken before the weld. If turning an edge did not also adjust how the
    // loop uses it, the boundary would no longer run around the square, and the normal or the area
    // would show it.
    ExpectNormalNear(square.face, {0, 0, 1});
    EXPECT_DOUBLE_EQ(square.face.GetArea(cgmath::Affine3<double>()), 1.0);
    test::ExpectValidModel(square.model);
  }
}

TEST(WeldEdgesTest, WeldingOutOfACurveLeavesItsRuns) {
  struct Case {
    std::string name;
    size_t first;
    size_t count;
    std::vector<std::vector<P3>> chains;
  };
  // Edge i spans x = i to i + 1, so first 2 and count 3 weld x = 2 to 5. The runs on either side
  // remain curves in their old direction, while the new curve starts at its higher end, 5. With
  // first 1 and count 5, a single edge is left at each end, and these are expected to belong to no
  // curve, so only the welded chain is listed.
  const std::vector<Case> cases{
      {"middle three",
       2,
       3,
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}},
        {{5, 0, 0}, {4, 0, 0}, {3, 0, 0}, {2, 0, 0}}}},
      {"middle five", 1, 5, {{{6, 0, 0}, {5, 0, 0}, {4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Path path = StraightPath(7, true);
    const std::vector<Edge> middle(path.edges.begin() + c.first, path.edges.begin() + c.first + c.count);
    auto welded = CommitWeld(path.model, middle);
    ASSERT_TRUE(welded.has_value()) << welded.error().message;
    const std::vector<std::vector<P3>> chains = CurveChains(path.model);
    // The expected chains differ from each other, so an equal count plus finding each one proves
    // the sets match without fixing the order in which curves are listed.
    EXPECT_EQ(chains.size(), c.chains.size());
    for (const std::vector<P3>& chain : c.chains) EXPECT_NE(std::ranges::find(chains, chain), chains.end());
    test::ExpectValidModel(path.model);
  }
}

TEST(WeldEdgesTest, RefusedWeldsChangeNothing) {
  // Supplies the edge that belongs to another model. It is built once, outside the loop, because
  // the cases only pass its edge in and expect a refusal.
  Path elsewhere = StraightPath(1, false);
  struct Case {
    std::string name;
    std::vector<size_t> edges;  // indices into a star's edges: 0 to 2 meet at its centre, 3 lies apart
    bool foreign_edge;
    int32_t code;
    std::string message;
    // These two flags say which id the error must carry: the vertex where the branch occurs, or
    // the edge given twice. With both false the error must name no entity.
    bool names_centre;
    bool names_first_edge;
  };
  const std::vector<Case> cases{
      {"no edges", {}, false, 1, "welding requires edges in a valid context", false, false},
      {"another model's edge", {0}, true, 0, "welded edges must belong to this context", false, false},
      {"an edge twice", {0, 1, 0}, false, 1, "each edge can be welded once", false, true},
      {"a branch", {0, 1, 2}, false, 1, "welded edges must not branch", true, false},
      {"two chains", {0, 3}, false, 1, "welded edges must form one connected chain", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    // The first outline gives two edges meeting at the origin, so star[0] ends at the centre; the
    // later check reads the centre's id from that end. The third edge makes the branch, and the
    // last one touches none of them.
    std::vector<Edge> star = CommitOutline(model, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, false);
    const std::vector<Edge> third = CommitOutline(model, {{0, 0, 0}, {-1, -1, 0}}, false);
    const std::vector<Edge> apart = CommitOutline(model, {{5, 5, 0}, {6, 5, 0}}, false);
    star.push_back(third.front());
    star.push_back(apart.front());
    std::vector<Edge> edges;
    for (const size_t i : c.edges) edges.push_back(star[i]);
    if (c.foreign_edge) edges.push_back(elsewhere.edges.front());

    // Taken before the operation begins and compared after the refusal with no commit or abort in
    // between, so the weld itself has to leave the state alone.
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    auto operation = model.BeginOperation("weld");
    ASSERT_TRUE(operation.has_value());
    auto welded = model.GetRootEntities().WeldEdges(*operation, edges);
    ASSERT_FALSE(welded.has_value());
    EXPECT_EQ(welded.error().code, c.code);
    EXPECT_EQ(welded.error().message, c.message);
    std::vector<uint64_t> named;
    if (c.names_centre) named.push_back(star[0].GetEnd().GetId().GetValue());
    if (c.names_first_edge) named.push_back(star[0].GetId().GetValue());
    EXPECT_EQ(welded.error().entity_ids, named);
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  }
}

TEST(WeldEdgesTest, OutsideTheOperationIsRefused) {
  Path path = StraightPath(2, false);
  ModelBuilder other_builder;
  // The second model exists only to lend an active operation. The edges and the context are valid
  // for each other, which leaves the operation as the one reason to refuse.
  Model other = *other_builder.Build();
  auto foreign_operation = other.BeginOperation("elsewhere");
  ASSERT_TRUE(foreign_operation.has_value());
  auto welded = path.model.GetRootEntities().WeldEdges(*foreign_operation, path.edges);
  ASSERT_FALSE(welded.has_value());
  EXPECT_EQ(welded.error().code, ModelError::kInvalidState);
  EXPECT_EQ(welded.error().message, "welding requires the active operation for this model");
  EXPECT_FALSE(path.edges.front().GetCurve().has_value());
}

// Lines drawn one by one become one curve when welded; a line drawn across it leaves curves on both sides, and
// erasing one edge of a curve takes the whole curve.
TEST(WeldEdgesTest, DrawnLinesWeldIntoACurveThatStaysACurve) {
  Model model = EmptyModel();
  const std::vector<Edge> lines = CommitOutline(model, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false);
  auto welded = CommitWeld(model, lines);
  ASSERT_TRUE(welded.has_value()) << welded.error().message;
  EXPECT_EQ(CurveChains(model), (std::vector<std::vector<P3>>{{{3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}}}));
  test::ExpectValidModel(model);

  // Crosses the edge between x = 1 and x = 2 at 1.5 and splits it there. The curve of three edges
  // becomes two curves of two edges each, both ending at the crossing and both keeping the
  // direction from 3 towards 0.
  CommitOutline(model, {{1.5, -1, 0}, {1.5, 1, 0}}, false);
  const std::vector<std::vector<P3>> chains = CurveChains(model);
  EXPECT_EQ(chains.size(), 2u);
  for (const std::vector<P3>& chain :
       std::vector<std::vector<P3>>{{{3, 0, 0}, {2, 0, 0}, {1.5, 0, 0}}, {{1.5, 0, 0}, {1, 0, 0}, {0, 0, 0}}}) {
    EXPECT_NE(std::ranges::find(chains, chain), chains.end());
  }
  test::ExpectValidModel(model);

  auto operation = model.BeginOperation("erase");
  ASSERT_TRUE(operation.has_value());
  // The line from 0 to 1 was not split, so its handle still names an edge, now part of the curve
  // from 1.5 to 0.
  const std::vector<Edge> first_edge{lines.front()};
  ASSERT_TRUE(model.GetRootEntities().EraseEdges(*operation, first_edge).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  EXPECT_EQ(CurveChains(model), (std::vector<std::vector<P3>>{{{3, 0, 0}, {2, 0, 0}, {1.5, 0, 0}}}));
  // The crossing left six edges: four along x and the two halves of the drawn line. Erasing takes
  // both edges of the curve from 1.5 to 0, so 6 - 2 = 4 remain.
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 4u);
  test::ExpectValidModel(model);
}

TEST(WeldEdgesTest, DrawnOutlineWeldsAroundItsFace) {
  Model model = EmptyModel();
  const std::vector<Edge> outline = CommitOutline(model, test::Square(0, 0, 2), true, kLineFill);
  ASSERT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
  const Face face = model.GetRootEntities().GetFaces().front();
  // The normal is read before the weld and compared afterwards, so the test does not depend on
  // which way the drawn face happens to point.
  const std::optional<cgmath::Vector3<double>> normal = face.GetNormal();
  ASSERT_TRUE(normal.has_value());
  auto welded = CommitWeld(model, outline);
  ASSERT_TRUE(welded.has_value()) << welded.error().message;
  EXPECT_EQ(welded->GetEdges().size(), 4u);
  ExpectNormalNear(face, *normal);
  test::ExpectValidModel(model);
}

}  // namespace weld_edges_test
}  // namespace model
