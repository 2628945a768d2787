// Making groups and components from elements: what moves, what is duplicated, how curves split, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Vertex.h"

namespace model::container_creation_test {

using test::P3;

// Reduces handles to plain numbers that compare and print easily. The order is kept, so comparing
// two results also compares the order of the elements.
std::vector<uint64_t> IdValues(const auto& handles) {
  std::vector<uint64_t> ids;
  for (const auto& handle : handles) ids.push_back(handle.GetId().GetValue());
  return ids;
}

// Two unit squares side by side sharing the edge from (1,0) to (1,1), with a guide beside them.
struct TwoSquares {
  Model model;
  Face left;
  Face right;
  Guide guide;
};

// Corners 0 to 3 belong to the left square, while 1, 4, 5 and 2 go round the right one. Together
// there are six vertices and seven edges, and the counts in the tests follow from these numbers.
TwoSquares MakeTwoSquares() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> v;
  for (const P3& p : std::vector<P3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}) {
    v.push_back(builder.AddVertex(root, p));
  }
  const auto edge = [&](size_t a, size_t b) {
    return builder.AddEdge(root, v[a], v[b], std::nullopt, false, false, false);
  };
  // Created once and used by both loops, so the faces really share one edge. Two separate edges at
  // the same place would leave nothing to duplicate when one face moves.
  const Edge shared = edge(1, 2);
  const std::vector<EdgeUse> left_uses{
      builder.AddEdgeUse(root, edge(0, 1), false), builder.AddEdgeUse(root, shared, false),
      builder.AddEdgeUse(root, edge(2, 3), false), builder.AddEdgeUse(root, edge(3, 0), false)};
  const Loop left_loop = builder.AddLoop(root, left_uses);
  const Face left = builder.AddFace(root, std::span(&left_loop, 1), std::nullopt, false, std::nullopt);
  // The right loop runs 1, 4, 5, 2 and has to return from 2 to 1, against the direction in which
  // the shared edge was made. Its last use is therefore marked as reversed.
  const std::vector<EdgeUse> right_uses{
      builder.AddEdgeUse(root, edge(1, 4), false), builder.AddEdgeUse(root, edge(4, 5), false),
      builder.AddEdgeUse(root, edge(5, 2), false), builder.AddEdgeUse(root, shared, true)};
  const Loop right_loop = builder.AddLoop(root, right_uses);
  const Face right = builder.AddFace(root, std::span(&right_loop, 1), std::nullopt, false, std::nullopt);
  const Guide guide = builder.AddGuide(root, {5, 5, 0}, {1, 0, 0}, false);
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return {std::move(*model), left, right, guide};
}

TEST(ContainerCreationTest, FaceMovesWithItsBoundaryAndSharedRecordsAreDuplicated) {
  TwoSquares t = MakeTwoSquares();
  const Entities root = t.model.GetRootEntities();
  // Taken before the grouping, since it later serves to tell moved edges from new ones.
  const std::vector<uint64_t> root_edges_before = IdValues(root.GetEdges());
  auto operation = t.model.BeginOperation("Make Group");
  ASSERT_TRUE(operation.has_value());
  // The left face is listed twice, and the checks below expect it once inside: a repeated element
  // has no further effect.
  const std::vector<DrawingElement> chosen{t.left, t.guide, t.left};
  const auto group = root.MakeGroup(*operation, chosen);
  ASSERT_TRUE(group.has_value()) << group.error().message;
  test::ExpectValidModel(t.model);

  const Entities inside = group->GetDefinition().GetEntities();
  EXPECT_EQ(group->GetDefinition().GetName(), "");
  EXPECT_EQ(group->GetTransformation(), (cgmath::Affine3<double>{}));
  EXPECT_EQ(IdValues(inside.GetFaces()), std::vector<uint64_t>{t.left.GetId().GetValue()});
  EXPECT_EQ(IdValues(inside.GetGuides()), std::vector<uint64_t>{t.guide.GetId().GetValue()});
  // The left square needs four edges: three move and the shared one is copied, which leaves 7 - 3
  // = 4 in the root. The vertices come to four on each side, eight instead of six, because both
  // ends of the shared edge are needed inside and outside.
  EXPECT_EQ(inside.GetEdges().size(), 4u);
  EXPECT_EQ(inside.GetVertices().size(), 4u);
  // The right face keeps its whole boundary outside: all its edges stay under their ids.
  EXPECT_EQ(IdValues(root.GetFaces()), std::vector<uint64_t>{t.right.GetId().GetValue()});
  EXPECT_EQ(root.GetEdges().size(), 4u);
  EXPECT_EQ(root.GetVertices().size(), 4u);
  EXPECT_TRUE(root.Contains(*group));
  EXPECT_TRUE(root.GetGuides().empty());
  // The shared edge stays outside under its id and its copy is the only new edge inside.
  const std::vector<uint64_t> inside_edges = IdValues(inside.GetEdges());
  EXPECT_EQ(std::ranges::count_if(
                inside_edges,
                [&](uint64_t id) { return std::ranges::find(root_edges_before, id) == root_edges_before.end(); }),
            1);

  ASSERT_TRUE(operation->Commit().has_value());
  // Captured before the undo, so that the state after the redo can be compared with it in full and
  // not just by counts.
  const test::StateSnapshot after = test::Snapshot(*t.model.GetState());
  ASSERT_TRUE(t.model.Undo().has_value());
  EXPECT_EQ(IdValues(root.GetFaces()).size(), 2u);
  test::ExpectValidModel(t.model);
  ASSERT_TRUE(t.model.Redo().has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), after), "");
}

TEST(ContainerCreationTest, DetachedPieceMovesWholeUnderItsIds) {
  TwoSquares t = MakeTwoSquares();
  const Entities root = t.model.GetRootEntities();
  std::vector<DrawingElement> everything;
  // Chooses everything in the root, so no edge or vertex is needed on both sides and nothing has
  // to be copied. Vertices are not chosen themselves; they come along with the edges that use
  // them.
  for (const DrawingElement& element : root.GetElements()) everything.push_back(element);
  const std::vector<uint64_t> edges = IdValues(root.GetEdges());
  const std::vector<uint64_t> vertices = IdValues(root.GetVertices());
  // Counted before the operation. Any record copied by mistake would make the total at the end
  // exceed two more than this.
  const uint64_t records_before = t.model.GetState()->entities.Count();
  auto operation = t.model.BeginOperation("Make Component");
  ASSERT_TRUE(operation.has_value());
  const auto instance = root.MakeComponent(*operation, everything, "Tiles");
  ASSERT_TRUE(instance.has_value()) << instance.error().message;
  test::ExpectValidModel(t.model);
  const Entities inside = instance->GetDefinition().GetEntities();
  EXPECT_EQ(instance->GetDefinition().GetName(), "Tiles");
  EXPECT_EQ(IdValues(inside.GetEdges()), edges);
  EXPECT_EQ(IdValues(inside.GetVertices()), vertices);
  // The new instance is all that remains in the root, with no vertices left behind.
  EXPECT_EQ(IdValues(root.GetElements()), std::vector<uint64_t>{instance->GetId().GetValue()});
  EXPECT_TRUE(root.GetVertices().empty());
  // Only the definition and the instance are new.
  EXPECT_EQ(t.model.GetState()->entities.Count(), records_before + 2);
}

// Four edges of a square without a face, one vertex per corner, in one curve (closed or not) or one arc.
struct CurveRing {
  Model model;
  std::vector<Edge> edges;
};

// Makes count edges in a row on the unit circle. With four edges, a closed ring has vertices at 0,
// 90, 180 and 270 degrees, and an open one has five vertices from 0 to 180 degrees in steps of 45.
CurveRing MakeCurveRing(size_t count, bool arc, bool closed) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> v;
  // Points on the unit circle; an open ring covers a half circle.
  const double span = closed ? 2 * std::numbers::pi : std::numbers::pi;
  // An open row needs one vertex more than it has edges. A closed one does not, as its last edge
  // returns to the first vertex.
  const size_t points = closed ? count : count + 1;
  for (size_t i = 0; i < points; ++i) {
    const double a = span * static_cast<double>(i) / static_cast<double>(count);
    v.push_back(builder.AddVertex(root, {std::cos(a), std::sin(a), 0}));
  }
  std::vector<Edge> edges;
  for (size_t i = 0; i < count; ++i) {
    // The remainder closes the ring: for four edges, the last one goes to 4 % 4 = 0 when closed,
    // and to 4 % 5 = 4, the extra end point, when open.
    edges.push_back(builder.AddEdge(root, v[i], v[(i + 1) % points], std::nullopt, false, false, false));
  }
  if (arc) {
    // The arc's centre, radius and angles have to describe the same points as the vertices above,
    // so it uses the same span.
    builder.AddArcCurve(root, edges, {0, 0, 0}, 1, {0, 0, 1}, {1, 0, 0}, 0, span, closed);
  } else {
    builder.AddCurve(root, edges);
  }
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return {std::move(*model), edges};
}

std::vector<uint64_t> CurveEdgeIds(const Curve& curve) {
  return IdValues(curve.GetEdges());
}

TEST(ContainerCreationTest, CurvesSplitIntoTheRunsOnEitherSide) {
  struct Case {
    std::string name;
    size_t count;
    bool closed;
    std::vector<size_t> chosen;
    std::vector<size_t> outside_curve;  // indices of the edges of the outside curve, empty for none
    std::vector<size_t> inside_curve;   // indices of the source edges whose copies form the inside curve
  };
  // A run of neighbouring edges stays a curve only if it has at least two edges. Taking the middle
  // of three leaves single edges on both sides and so no curve anywhere. In the closed ring, edges
  // 3 and 0 are neighbours across the seam, so the inside curve starts at 3 and reads 3, 0
  // although they were chosen as 0, 3.
  const std::vector<Case> cases{
      {"closed ring cut across the seam", 4, true, {0, 3}, {1, 2}, {3, 0}},
      {"every edge moves", 4, true, {0, 1, 2, 3}, {}, {0, 1, 2, 3}},
      {"single middle edge leaves no curve", 3, false, {1}, {}, {}},
      {"open curve split in two", 4, false, {2, 3}, {0, 1}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurveRing ring = MakeCurveRing(c.count, false, c.closed);
    const Entities root = ring.model.GetRootEntities();
    // Read before the grouping, to check afterwards which part keeps the curve's id.
    const uint64_t curve_id = ring.edges[0].GetCurve()->GetId().GetValue();
    std::vector<DrawingElement> chosen;
    for (const size_t i : c.chosen) chosen.push_back(ring.edges[i]);
    auto operation = ring.model.BeginOperation("Make Group");
    ASSERT_TRUE(operation.has_value());
    const auto group = root.MakeGroup(*operation, chosen);
    ASSERT_TRUE(group.has_value()) << group.error().message;
    test::ExpectValidModel(ring.model);
    const Entities inside = group->GetDefinition().GetEntities();

    std::vector<uint64_t> outside_expected;
    for (const size_t i : c.outside_curve) outside_expected.push_back(ring.edges[i].GetId().GetValue());
    std::vector<uint64_t> inside_expected;
    for (const size_t i : c.inside_curve) inside_expected.push_back(ring.edges[i].GetId().GetValue());
    std::vector<uint64_t> curves_seen;
    for (const Edge& edge : root.GetEdges()) {
      const auto curve = edge.GetCurve();
      // Works for every edge alike because no row mixes edges with and without a curve on the same
      // side. When every edge moves, the root has none left and this loop does not run.
      EXPECT_EQ(curve.has_value(), !outside_expected.empty());
      if (curve) {
        EXPECT_EQ(CurveEdgeIds(*curve), outside_expected);
        EXPECT_EQ(curve->GetId().GetValue(), curve_id);  // the outside part is first to keep the id
      }
    }
    for (const Edge& edge : inside.GetEdges()) {
      const auto curve = edge.GetCurve();
      EXPECT_EQ(curve.has_value(), !inside_expected.empty());
      // Chosen edges that no outside edge shares move under their own ids.
      if (curve) {
        EXPECT_EQ(CurveEdgeIds(*curve), inside_expected);
      }
    }
  }
}

TEST(ContainerCreationTest, PartialArcSpansOnlyItsRun) {
  CurveRing ring = MakeCurveRing(4, true, false);
  const Entities root = ring.model.GetRootEntities();
  // Four edges share the half circle, each covering a quarter of pi. Edges 2 and 3 therefore take
  // the part from pi / 2 to pi, and edges 0 and 1 keep 0 to pi / 2.
  const std::vector<DrawingElement> chosen{ring.edges[2], ring.edges[3]};
  auto operation = ring.model.BeginOperation("Make Group");
  ASSERT_TRUE(operation.has_value());
  const auto group = root.MakeGroup(*operation, chosen);
  ASSERT_TRUE(group.has_value()) << group.error().message;
  test::ExpectValidModel(ring.model);
  const auto outside = ring.edges[0].GetCurve();
  ASSERT_TRUE(outside.has_value());
  const auto inside = group->GetDefinition().GetEntities().GetEdges()[0].GetCurve();
  ASSERT_TRUE(inside.has_value());
  // GetCurve is used here as a plain curve, so the arc's own values are read through an ArcCurve
  // handle made from the same state and id.
  const ArcCurve outside_handle(outside->GetState(), outside->GetId());
  const ArcCurve inside_handle(inside->GetState(), inside->GetId());
  struct Expected {
    const ArcCurve& arc;
    double start;
    double end;
  };
  for (const Expected& e : {Expected{outside_handle, 0, std::numbers::pi / 2},
                            Expected{inside_handle, std::numbers::pi / 2, std::numbers::pi}}) {
    EXPECT_NEAR(e.arc.GetStartAngle(), e.start, 1e-12);
    EXPECT_NEAR(e.arc.GetEndAngle(), e.end, 1e-12);
    // Only the angles are cut down. Radius and centre pass to both parts unchanged, so they are
    // compared exactly.
    EXPECT_EQ(e.arc.GetRadius(), 1.0);
    EXPECT_EQ(e.arc.GetCenter(), (P3{0, 0, 0}));
    EXPECT_FALSE(e.arc.IsCircle());
  }
}

TEST(ContainerCreationTest, RefusalsLeaveTheModelAsItWas) {
  TwoSquares t = MakeTwoSquares();
  CurveRing other = MakeCurveRing(3, false, false);
  const Entities root = t.model.GetRootEntities();
  const Vertex vertex = root.GetVertices()[0];
  // An edge of a second model, which has to be refused even if its id also exists in the first.
  const Edge foreign = other.edges[0];
  struct Case {
    std::string name;
    std::vector<DrawingElement> elements;
    int32_t code;
    std::string message;
  };
  // In the last two rows a valid face comes before the element that is refused. The whole list has
  // to be checked before anything moves, or the face would already be gone from the root when the
  // refusal comes.
  const std::vector<Case> cases{
      {"nothing chosen", {}, 1, "cannot contain an empty selection"},
      {"element of another model", {t.left, foreign}, 0, "element is outside the drawing context"},
      {"vertex",
       {t.left, DrawingElement(vertex.GetState(), vertex.GetId(), EntityType::kVertex)},
       1,
       "unsupported container element"},
  };
  auto operation = t.model.BeginOperation("Make Group");
  ASSERT_TRUE(operation.has_value());
  // Taken once the operation is open and compared after every row, so a change left by one refusal
  // shows up under that row's name.
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto made = root.MakeGroup(*operation, c.elements);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().code, c.code);
    EXPECT_EQ(made.error().message, c.message);
    EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
  }
  const std::vector<DrawingElement> face{t.left};
  // The model does have an open operation at this point, but the one passed is not it. Holding
  // just any operation object is not enough.
  const auto unlocked = root.MakeGroup(ModelOperation({}, 0), face);
  ASSERT_FALSE(unlocked.has_value());
  EXPECT_EQ(unlocked.error().code, 4);
  EXPECT_EQ(unlocked.error().message, "container creation requires the active operation for this model");
}

TEST(ContainerCreationTest, EmptyGroup) {
  TwoSquares t = MakeTwoSquares();
  const Entities root = t.model.GetRootEntities();
  // An empty group still gets a definition of its own, so this count has to grow by one although
  // nothing was moved.
  const size_t definitions = t.model.GetState()->definitions.size();
  auto operation = t.model.BeginOperation("Add Group");
  ASSERT_TRUE(operation.has_value());
  const auto group = root.AddGroup(*operation);
  ASSERT_TRUE(group.has_value()) << group.error().message;
  test::ExpectValidModel(t.model);
  EXPECT_TRUE(group->GetDefinition().GetEntities().GetElements().empty());
  EXPECT_EQ(root.GetGroups().size(), 1u);
  EXPECT_EQ(t.model.GetState()->definitions.size(), definitions + 1);

  // A drawing context whose id does not exist in the model. The refusal names that id in the
  // error, and the whole error is compared, not only its message.
  const Entities dead(t.model.GetState(), 999);
  const auto refused = dead.AddGroup(*operation);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), ModelError(0, "drawing context is invalid", {}, {999}));
  // The same call as the one that succeeded above, but with an operation that is not the active
  // one. Its message speaks of group creation, where MakeGroup speaks of container creation.
  const auto unlocked = root.AddGroup(ModelOperation({}, 0));
  ASSERT_FALSE(unlocked.has_value());
  EXPECT_EQ(unlocked.error().message, "group creation requires the active operation for this model");
}

}  // namespace model::container_creation_test
