// Tests of drawing polylines as curves, with and without recognising circles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/Curve.h"
#include "model/Face.h"

namespace model {
namespace edge_curve_insertion_test {

using test::P3;
using test::V3;
using test::drawing::CommitOutline;
using test::drawing::CurveChains;
using test::drawing::EdgeEnds;
using test::drawing::EmptyModel;
using test::drawing::kLineFill;
using test::drawing::kNoFill;

// Draws the stroke in an operation of its own and commits it.
EdgeInsertionResult CommitCurve(Model& model, const std::vector<P3>& points, bool recognize_circle = false,
                                const FaceFill& fill = kNoFill) {
  auto operation = model.BeginOperation("curve");
  EXPECT_TRUE(operation.has_value());
  auto drawn = model.GetRootEntities().AddCurve(*operation, points, recognize_circle, fill);
  // The message is streamed only when the expectation fails, so error() is not called on a stroke
  // that was drawn.
  EXPECT_TRUE(drawn.has_value()) << drawn.error().message;
  EXPECT_TRUE(operation->Commit().has_value());
  // The expectations above record a failure without ending the helper, so a refused stroke still
  // has to return something: a default-constructed result. Callers need to check the edges before
  // taking front().
  return drawn.value_or(EdgeInsertionResult{});
}

// A closed stroke of `sides` points on a circle of radius 2 about (1, 1, 0) in the xy plane, counter-clockwise
// from the point on the positive x side, with the first point repeated at the end.
std::vector<P3> CircleStroke(int sides) {
  // The result has sides + 1 points. With 3 sides the angles are 0, 120 and 240 degrees, giving
  // about (3, 1), (0, 2.73), (0, -0.73) and then (3, 1) again.
  std::vector<P3> points;
  for (int i = 0; i < sides; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / sides;
    points.push_back({1 + 2 * std::cos(angle), 1 + 2 * std::sin(angle), 0});
  }
  // Copying the first point closes the stroke on identical coordinates. Evaluating the angle 2 pi
  // instead would miss slightly, because its computed sine is not exactly zero.
  points.push_back(points.front());
  return points;
}

// A straight curve of `edges` unit edges along the x axis from the origin, made with the builder.
Model ModelWithStraightCurve(int edges) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  // A chain of n edges needs n + 1 vertices, hence the inclusive bound: 3 edges use x = 0, 1, 2
  // and 3.
  for (int x = 0; x <= edges; ++x) vertices.push_back(builder.AddVertex(root, {double(x), 0, 0}));
  std::vector<Edge> chain;
  for (int i = 0; i < edges; ++i) {
    // Neighbouring edges share a vertex and all run towards positive x, so the list handed to
    // AddCurve is already in order, head to tail.
    chain.push_back(builder.AddEdge(root, vertices[i], vertices[i + 1], std::nullopt, false, false, false));
  }
  builder.AddCurve(root, chain);
  return *builder.Build();
}

// The order of the curves in the model does not matter, but the points inside a chain must match
// in order, so a reversed edge counts as a mismatch. The size check catches curves beyond the
// expected ones.
void ExpectChains(const Model& model, const std::vector<std::vector<P3>>& expected) {
  const std::vector<std::vector<P3>> chains = CurveChains(model);
  EXPECT_EQ(chains.size(), expected.size());
  for (const std::vector<P3>& chain : expected) {
    EXPECT_NE(std::ranges::find(chains, chain), chains.end()) << "missing a chain of " << chain.size() << " points";
  }
}

TEST(EdgeCurveInsertionTest, StrokeBecomesOneCurveOfItsSegmentsHeadToTail) {
  struct Case {
    std::string name;
    std::vector<P3> points;
  };
  const std::vector<Case> cases{
      {"two points", {{0, 0, 0}, {1, 0, 0}}},
      {"open polyline", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 2, 1}}},
      {"closed square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    const EdgeInsertionResult drawn = CommitCurve(model, c.points);
    // A stroke of n points has n - 1 segments. The closed square repeats its first point, so its 5
    // points give 4 edges.
    ASSERT_EQ(drawn.edges.size(), c.points.size() - 1);
    const std::optional<Curve> curve = drawn.edges.front().GetCurve();
    ASSERT_TRUE(curve.has_value());
    EXPECT_EQ(curve->GetType(), EntityType::kCurve);
    // The ids are compared as sequences, so the curve must hold its edges in the order in which
    // the stroke reported them.
    EXPECT_EQ(test::drawing::IdsOf(curve->GetEdges()), test::drawing::IdsOf(drawn.edges));
    // CurveChains lists the start of the first edge and then the end of every edge, so a closed
    // curve comes back with its first point repeated, just like the stroke.
    ExpectChains(model, {c.points});
    // No fill was requested, so even the closed square must stay without a face.
    EXPECT_FALSE(drawn.made_faces);
    test::ExpectValidModel(model);
  }
}

TEST(EdgeCurveInsertionTest, ClosedStrokeWithFillMakesAFace) {
  Model model = EmptyModel();
  // Recognition and filling are both switched on here, so the 24 edges have to serve as a circle's
  // stroke and as the boundary of a single face in one call.
  const EdgeInsertionResult drawn = CommitCurve(model, CircleStroke(24), true, kLineFill);
  EXPECT_TRUE(drawn.made_faces);
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
  test::ExpectValidModel(model);
}

TEST(EdgeCurveInsertionTest, ClosedStrokeOnACircleBecomesACircleWhenAsked) {
  // Two near misses are derived from the full circle. One has a single point moved by 1e-3. The
  // other keeps points 0 to 12 at 15 degrees each, a half circle from (3, 1, 0) to (-1, 1, 0)
  // whose ends do not meet.
  std::vector<P3> off_circle = CircleStroke(24);
  off_circle[7] = off_circle[7] + V3{1e-3, 0, 0};
  std::vector<P3> open_arc = CircleStroke(24);
  open_arc.resize(13);
  struct Case {
    std::string name;
    std::vector<P3> points;
    bool recognize;
    bool circle;
  };
  // Three corners that are not in line always lie on a circle, so the triangle qualifies. Going
  // out and back has only two distinct points, which fix no circle. Each circle case starts at (3,
  // 1, 0), which the axis check below uses.
  const std::vector<Case> cases{
      {"circle", CircleStroke(24), true, true},
      {"circle not asked for", CircleStroke(24), false, false},
      {"square's corners", {{3, 1, 0}, {1, 3, 0}, {-1, 1, 0}, {1, -1, 0}, {3, 1, 0}}, true, true},
      {"triangle's corners", CircleStroke(3), true, true},
      {"one point off", off_circle, true, false},
      {"open arc", open_arc, true, false},
      {"three points out and back", {{3, 1, 0}, {1, 3, 0}, {3, 1, 0}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    const EdgeInsertionResult drawn = CommitCurve(model, c.points, c.recognize);
    ASSERT_FALSE(drawn.edges.empty());
    const std::optional<Curve> curve = drawn.edges.front().GetCurve();
    ASSERT_TRUE(curve.has_value());
    EXPECT_EQ(model.GetState()->contexts[0].curves.size(), 1u);
    test::ExpectValidModel(model);
    // A stroke that is not taken as a circle is no error: it is still drawn, as one plain curve.
    if (!c.circle) {
      EXPECT_EQ(curve->GetType(), EntityType::kCurve);
      continue;
    }
    ASSERT_EQ(curve->GetType(), EntityType::kArcCurve);
    const ArcCurve arc(model.GetState(), curve->GetId());
    EXPECT_EQ(test::drawing::IdsOf(arc.GetEdges()), test::drawing::IdsOf(drawn.edges));
    EXPECT_NEAR(cgmath::Distance(arc.GetCenter(), P3{1, 1, 0}), 0.0, 1e-12);
    EXPECT_NEAR(arc.GetRadius(), 2.0, 1e-12);
    EXPECT_NEAR(cgmath::Length(arc.GetNormal() - V3{0, 0, 1}), 0.0, 1e-12);
    // The x axis points from the centre to the first point of the stroke. Dividing by the radius
    // makes it a unit vector: ((3, 1, 0) - (1, 1, 0)) / 2 = (1, 0, 0).
    EXPECT_NEAR(cgmath::Length(arc.GetXAxis() - (c.points.front() - P3{1, 1, 0}) / 2.0), 0.0, 1e-12);
    // The angles are compared exactly, unlike the fitted values above: a circle must span
    // precisely 0 to the double value of 2 pi.
    EXPECT_EQ(arc.GetStartAngle(), 0.0);
    EXPECT_EQ(arc.GetEndAngle(), 2.0 * std::numbers::pi);
    EXPECT_TRUE(arc.IsCircle());
  }
}

// Closed strokes whose corners lie nearly on one line: the fitted centre divides by the corners' cross product, so
// it either stays finite or no circle is made.
TEST(EdgeCurveInsertionTest, NearlyStraightClosedStrokeLeavesOnlyFiniteGeometry) {
  // The cross product of the corners equals the bulge, and the circle through them has a radius of
  // about 1 / bulge, so these values run from a radius of 1e6 up to 5e8.
  for (const double bulge : {1e-6, 3e-9, 2.1e-9, 2e-9}) {
    SCOPED_TRACE(bulge);
    Model model = EmptyModel();
    const EdgeInsertionResult drawn = CommitCurve(model, {{0, 0, 0}, {1, 0, 0}, {2, bulge, 0}, {0, 0, 0}}, true);
    ASSERT_FALSE(drawn.edges.empty());
    // Vertex positions must be finite whichever way the stroke is taken; the centre, radius and
    // axes are checked only if a circle was made.
    for (const Vertex& vertex : model.GetRootEntities().GetVertices()) {
      EXPECT_TRUE(cgmath::IsFinite(vertex.GetPosition()));
    }
    const std::optional<Curve> curve = drawn.edges.front().GetCurve();
    ASSERT_TRUE(curve.has_value());
    if (curve->GetType() == EntityType::kArcCurve) {
      const ArcCurve arc(model.GetState(), curve->GetId());
      EXPECT_TRUE(cgmath::IsFinite(arc.GetCenter()));
      EXPECT_TRUE(std::isfinite(arc.GetRadius()));
      EXPECT_TRUE(cgmath::IsFinite(arc.GetNormal()) && cgmath::IsFinite(arc.GetXAxis()));
    }
    test::ExpectValidModel(model);
  }
}

TEST(EdgeCurveInsertionTest, ClockwiseCircleFacesDown) {
  std::vector<P3> points = CircleStroke(24);
  // The first and last points are equal, so the reversed stroke is still closed and starts at the
  // same point. Only the turning direction changes, and by the right-hand rule the normal flips to
  // negative z.
  std::ranges::reverse(points);
  Model model = EmptyModel();
  const EdgeInsertionResult drawn = CommitCurve(model, points, true);
  ASSERT_FALSE(drawn.edges.empty());
  const ArcCurve arc(model.GetState(), drawn.edges.front().GetCurve()->GetId());
  EXPECT_NEAR(cgmath::Length(arc.GetNormal() - V3{0, 0, -1}), 0.0, 1e-12);
}

TEST(EdgeCurveInsertionTest, PlainEdgesAlongTheStrokeJoinItOnlyInItsDirection) {
  struct Case {
    std::string name;
    std::vector<P3> existing;
    std::vector<std::vector<P3>> chains;
  };
  // The existing edge covers the middle third of a stroke from x = 0 to 3. If it runs the same
  // way, the three edges form one chain. If it runs against the stroke it keeps its direction, so
  // the head-to-tail order breaks on both sides and three curves result.
  const std::vector<Case> cases{
      {"same direction", {{1, 0, 0}, {2, 0, 0}}, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}},
      {"against it", {{2, 0, 0}, {1, 0, 0}}, {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    CommitOutline(model, c.existing, false);
    const EdgeInsertionResult drawn = CommitCurve(model, {{0, 0, 0}, {3, 0, 0}});
    // The stroke is split at both ends of the existing edge, and that edge is counted in the
    // result along with the two new ones.
    EXPECT_EQ(drawn.edges.size(), 3u);
    ExpectChains(model, c.chains);
    test::ExpectValidModel(model);
  }
}

TEST(EdgeCurveInsertionTest, StrokeEntirelyOverACurveCreatesNone) {
  Model model = ModelWithStraightCurve(3);
  // The first segment spans two edges of the existing curve. Nothing new is needed, so no edges
  // are reported and the curve keeps its extent.
  const EdgeInsertionResult drawn = CommitCurve(model, {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_TRUE(drawn.edges.empty());
  ExpectChains(model, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}});
  test::ExpectValidModel(model);
}

TEST(EdgeCurveInsertionTest, StrokeOverAMiddleStretchBreaksTheCurveWhereItJoinsAndLeaves) {
  Model model = ModelWithStraightCurve(7);
  const EdgeInsertionResult drawn = CommitCurve(model, {{2, 1, 0}, {2, 0, 0}, {5, 0, 0}, {5, 1, 0}});
  // The stretch from x = 2 to 5 lies on edges of the existing curve and is not reported. Only the
  // two legs are, and they become separate curves because nothing of the stroke's own links them.
  ASSERT_EQ(drawn.edges.size(), 2u);
  EXPECT_EQ(EdgeEnds(drawn.edges[0]), (std::vector<P3>{{2, 1, 0}, {2, 0, 0}}));
  EXPECT_EQ(EdgeEnds(drawn.edges[1]), (std::vector<P3>{{5, 0, 0}, {5, 1, 0}}));
  ExpectChains(model, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                       {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
                       {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}},
                       {{2, 1, 0}, {2, 0, 0}},
                       {{5, 0, 0}, {5, 1, 0}}});
  test::ExpectValidModel(model);
}

TEST(EdgeCurveInsertionTest, CrossingACurveBreaksBothThere) {
  Model model = ModelWithStraightCurve(3);
  // The stroke meets the curve in the middle of the edge from x = 1 to 2. That edge is split at
  // 1.5, and so is the stroke's first segment, which makes three stroke edges out of two segments.
  const EdgeInsertionResult drawn = CommitCurve(model, {{1.5, -1, 0}, {1.5, 1, 0}, {2.5, 2, 0}});
  EXPECT_EQ(drawn.edges.size(), 3u);
  ExpectChains(model, {{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}},
                       {{1.5, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                       {{1.5, 0, 0}, {1.5, 1, 0}, {2.5, 2, 0}}});
  // The piece before the crossing is a single edge and ends up in no curve, which is why the
  // chains above hold only the two edges after it.
  const std::optional<Curve> first_piece = drawn.edges.front().GetCurve();
  EXPECT_FALSE(first_piece.has_value());
  test::ExpectValidModel(model);
}

TEST(EdgeCurveInsertionTest, RefusedOrFailedStrokesChangeNothing) {
  ModelBuilder other_builder;
  Model other = *other_builder.Build();
  // This operation stays open for the whole test. It is active, but for a different model, which
  // is what the first case needs.
  auto foreign_operation = other.BeginOperation("elsewhere");
  ASSERT_TRUE(foreign_operation.has_value());
  struct Case {
    std::string name;
    std::vector<P3> points;
    bool foreign;
    int32_t code;
    std::string message;
  };
  // The last case fails late: its first two segments are valid, and only the third, 1e-10 long, is
  // refused. Segments drawn by then have to be undone.
  const std::vector<Case> cases{
      {"another model's operation",
       {{0, 0, 0}, {1, 0, 0}},
       true,
       4,
       "curve insertion requires the active operation for this model"},
      {"one point", {{0, 0, 0}}, false, 1, "a curve requires a valid context and two points"},
      {"repeated point after drawn segments",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1e-10}},
       false,
       1,
       "edge endpoints must be finite and distinct"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    // A filled square and a curve are put in first, so that the snapshot covers faces and curves
    // and not just an empty model.
    CommitOutline(model, test::Square(-1, -1, 3), true, kLineFill);
    CommitCurve(model, {{-1, -2, 0}, {0, -3, 0}, {1, -2, 0}});
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    // The model gets an active operation of its own even when the foreign one is passed, so that
    // case is refused for the wrong operation and not for a lack of one.
    auto operation = model.BeginOperation("curve");
    ASSERT_TRUE(operation.has_value());
    auto drawn =
        model.GetRootEntities().AddCurve(c.foreign ? *foreign_operation : *operation, c.points, false, kLineFill);
    ASSERT_FALSE(drawn.has_value());
    EXPECT_EQ(drawn.error().code, c.code);
    EXPECT_EQ(drawn.error().message, c.message);
    // The comparison runs while the operation is still open, so the failing call itself must have
    // restored the state.
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  }
}

}  // namespace edge_curve_insertion_test
}  // namespace model
