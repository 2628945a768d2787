// Tests of one polyline drawn segment after segment in one operation, as a script's addEdges and a Line stroke draw
// it: loops it closes, faces it crosses and segments that cross earlier ones come out as when each segment is drawn
// on its own, and a stop part way takes the whole polyline back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "edits/FaceDrawingSupport.h"
#include "foundation/parallel/StopToken.h"
#include "model/Face.h"
#include "model/StopCheck.h"

namespace model {
namespace polyline_insertion_test {

using test::P3;
using test::drawing::CommitOutline;
using test::drawing::DrawOutline;
using test::drawing::EmptyModel;
using test::drawing::kLineFill;
using test::drawing::kNoFill;
using test::drawing::ShapeOf;

// Each face's area and the z of its normal, rounded, in ascending order.
std::vector<std::pair<double, double>> FaceSummary(const Model& model) {
  std::vector<std::pair<double, double>> faces;
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    const double nz = face.GetNormal().value_or(cgmath::Vector3<double>{}).z;
    faces.emplace_back(std::round(face.GetArea(cgmath::Affine3<double>{}) * 1e9) / 1e9, std::round(nz * 1e9) / 1e9);
  }
  std::ranges::sort(faces);
  return faces;
}

double TotalArea(const Model& model) {
  double area = 0.0;
  for (const Face& face : model.GetRootEntities().GetFaces()) area += face.GetArea(cgmath::Affine3<double>{});
  return area;
}

// The polyline drawn in one operation, and the same segments each drawn in an operation of its own, both after
// `setup` drew what lies there first.
struct DrawnBothWays {
  Model batch;
  Model single;
};

DrawnBothWays DrawBothWays(const std::function<void(Model&)>& setup, const std::vector<P3>& points,
                           const FaceFill& fill) {
  DrawnBothWays drawn{EmptyModel(), EmptyModel()};
  setup(drawn.batch);
  setup(drawn.single);
  CommitOutline(drawn.batch, points, false, fill);
  for (size_t i = 1; i < points.size(); ++i) CommitOutline(drawn.single, {points[i - 1], points[i]}, false, fill);
  return drawn;
}

void NothingFirst(Model&) {}

// Points 1 apart along x from the origin, alternating between y = 0 and y = 1, then round below and back to the
// origin: a closed outline of `count` + 2 segments whose first `count` - 1 segments leave it open.
std::vector<P3> ClosedZigZag(int count) {
  std::vector<P3> points;
  for (int i = 0; i < count; ++i) points.push_back({double(i), double(i % 2), 0});
  points.push_back({double(count - 1), -3, 0});
  points.push_back({0, -3, 0});
  points.push_back({0, 0, 0});
  return points;
}

double ShoelaceArea(const std::vector<P3>& closed) {
  double twice = 0.0;
  for (size_t i = 1; i < closed.size(); ++i) twice += closed[i - 1].x * closed[i].y - closed[i].x * closed[i - 1].y;
  return std::abs(twice) / 2;
}

TEST(PolylineInsertionTest, ALongPolylineMakesItsFaceOnlyOnceItClosesTheLoop) {
  const std::vector<P3> closed = ClosedZigZag(200);
  for (const bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "fill" : "no fill");
    Model model = EmptyModel();
    const std::vector<P3> open(closed.begin(), closed.end() - 1);
    CommitOutline(model, open, false, fill ? kLineFill : kNoFill);
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 0u);
    EXPECT_EQ(model.GetRootEntities().GetEdges().size(), open.size() - 1);

    const DrawnBothWays drawn = DrawBothWays(NothingFirst, closed, fill ? kLineFill : kNoFill);
    ASSERT_EQ(drawn.batch.GetRootEntities().GetFaces().size(), fill ? 1u : 0u);
    EXPECT_EQ(drawn.batch.GetRootEntities().GetEdges().size(), closed.size() - 1);
    if (fill) {
      EXPECT_NEAR(TotalArea(drawn.batch), ShoelaceArea(closed), 1e-9);
    }
    EXPECT_EQ(FaceSummary(drawn.batch), FaceSummary(drawn.single));
    test::ExpectValidModel(drawn.batch);
  }
}

// A strip of five unit squares along x and a zig-zag whose every segment crosses the whole strip: a segment inside
// one square splits it, one through the side between two squares splits both, and with the Line's fill each
// triangle closed off outside the strip between two segments becomes a face.
TEST(PolylineInsertionTest, APolylineAcrossFacesSplitsEachFaceItCrosses) {
  std::vector<P3> strip;
  for (int x = 0; x <= 5; ++x) strip.push_back({double(x), 0, 0});
  for (int x = 5; x >= 0; --x) strip.push_back({double(x), 1, 0});
  std::vector<P3> zig_zag;
  for (int i = 0; i < 9; ++i) zig_zag.push_back({0.25 + 0.5 * i, i % 2 == 0 ? -0.5 : 1.5, 0});
  struct Case {
    std::string name;
    FaceFill fill;
    size_t faces;
    double area;
  };
  const std::vector<Case> cases{
      {"no fill", kNoFill, 5 + 4 + 2 * 4, 5.0},
      {"fill", kLineFill, 5 + 4 + 2 * 4 + 7, 5.0 + 7 * 0.0625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto squares = [&](Model& model) {
      CommitOutline(model, strip, true, kLineFill);
      for (int x = 1; x < 5; ++x) CommitOutline(model, {{double(x), 0, 0}, {double(x), 1, 0}}, false, kLineFill);
      ASSERT_EQ(model.GetRootEntities().GetFaces().size(), 5u);
    };
    const DrawnBothWays drawn = DrawBothWays(squares, zig_zag, c.fill);
    EXPECT_EQ(drawn.batch.GetRootEntities().GetFaces().size(), c.faces);
    EXPECT_NEAR(TotalArea(drawn.batch), c.area, 1e-9);
    EXPECT_EQ(FaceSummary(drawn.batch), FaceSummary(drawn.single));
    test::ExpectValidModel(drawn.batch);
  }
}

TEST(PolylineInsertionTest, ALaterSegmentCrossingAnEarlierOneSplitsBothThere) {
  struct Case {
    std::string name;
    std::vector<P3> points;
    size_t edges;
    std::vector<double> filled;  // the areas of the faces with the Line's fill, ascending
  };
  const std::vector<Case> cases{
      {"the last segment crosses the first", {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, -2, 0}}, 6, {4}},
      {"a bow tie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}}, 6, {1, 1}},
  };
  for (const Case& c : cases) {
    for (const bool fill : {false, true}) {
      SCOPED_TRACE(c.name + (fill ? ", fill" : ", no fill"));
      const DrawnBothWays drawn = DrawBothWays(NothingFirst, c.points, fill ? kLineFill : kNoFill);
      EXPECT_EQ(drawn.batch.GetRootEntities().GetEdges().size(), c.edges);
      std::vector<double> areas;
      for (const auto& [area, normal] : FaceSummary(drawn.batch)) areas.push_back(area);
      EXPECT_EQ(areas, fill ? c.filled : std::vector<double>{});
      EXPECT_EQ(FaceSummary(drawn.batch), FaceSummary(drawn.single));
      test::ExpectValidModel(drawn.batch);
    }
  }
}

TEST(PolylineInsertionTest, APolylineOffOnePlaneFillsOnlyItsPlanarLoops) {
  struct Case {
    std::string name;
    std::vector<P3> points;
    size_t faces;
  };
  const std::vector<Case> cases{
      {"an open staircase", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 2}, {0, 0, 3}, {1, 0, 4}}, 0},
      {"a closed loop off one plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}}, 0},
      {"a closed loop in a tilted plane", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawnBothWays drawn = DrawBothWays(NothingFirst, c.points, kLineFill);
    EXPECT_EQ(drawn.batch.GetRootEntities().GetEdges().size(), c.points.size() - 1);
    EXPECT_EQ(drawn.batch.GetRootEntities().GetFaces().size(), c.faces);
    if (c.faces == 1) {
      EXPECT_NEAR(TotalArea(drawn.batch), std::sqrt(2.0), 1e-9);
    }
    EXPECT_EQ(FaceSummary(drawn.batch), FaceSummary(drawn.single));
    test::ExpectValidModel(drawn.batch);
  }
}

// An edge with one end free of other edges closes no region: drawn from a corner into a loop without a face it
// fills nothing, and drawn into a face or out of it leaves the face as it was.
TEST(PolylineInsertionTest, ASegmentWithAFreeEndLeavesTheFacesAsTheyWere) {
  struct Case {
    std::string name;
    bool face;
    P3 free_end;
  };
  const std::vector<Case> cases{
      {"into a loop without a face", false, {0.5, 0.5, 0}},
      {"into a face", true, {0.5, 0.5, 0}},
      {"out of a face", true, {-1, -1, 0}},
      {"up from a face", true, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    CommitOutline(model, test::Square(0, 0, 1), true, c.face ? kLineFill : kNoFill);
    const std::vector<Face> faces = model.GetRootEntities().GetFaces();
    ASSERT_EQ(faces.size(), c.face ? 1u : 0u);
    CommitOutline(model, {{0, 0, 0}, c.free_end}, false, kLineFill);
    const std::vector<Face> after = model.GetRootEntities().GetFaces();
    ASSERT_EQ(after.size(), faces.size());
    if (c.face) {
      EXPECT_EQ(after.front().GetId(), faces.front().GetId());
    }
    EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 5u);
    test::ExpectValidModel(model);
  }
}

// The stop comes while the stroke's loop is being filled, after several segments were drawn: the stroke fails at
// the next segment and the operation rolls back to the model as it was.
TEST(PolylineInsertionTest, AStopPartWayThroughAStrokeTakesTheWholeStrokeBack) {
  Model model = EmptyModel();
  CommitOutline(model, test::Square(10, 10, 1), true, kLineFill);
  const size_t faces = model.GetRootEntities().GetFaces().size();
  const size_t edges = model.GetRootEntities().GetEdges().size();

  parallel::StopToken token;
  int asked = 0;
  FaceFill fill = kLineFill;
  fill.accept = [&](std::span<const Edge>) {
    ++asked;
    token.Stop(parallel::StopCause::kRequested);
    return true;
  };
  const std::vector<P3> stroke{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {-1, -1, 0}, {-2, 0, 0}};
  {
    const parallel::StopScope scope(&token);
    auto operation = model.BeginOperation("Stroke");
    ASSERT_TRUE(operation.has_value());
    const auto drawn = model.GetRootEntities().AddCurve(*operation, stroke, false, fill);
    ASSERT_FALSE(drawn.has_value());
    EXPECT_EQ(drawn.error(), StoppedError());
    operation->Abort();
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), faces);
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), edges);
  test::ExpectValidModel(model);
}

bool OnSegment(const P3& p, const P3& a, const P3& b) {
  const cgmath::Vector3<double> along = b - a;
  const double t = std::clamp(cgmath::Dot(p - a, along) / cgmath::LengthSquared(along), 0.0, 1.0);
  return cgmath::Length(p - (a + along * t)) <= 1e-9;
}

// A strip of `columns` unit squares along x, as faces.
void DrawStrip(Model& model, int columns) {
  std::vector<P3> outline;
  for (int x = 0; x <= columns; ++x) outline.push_back({double(x), 0, 0});
  for (int x = columns; x >= 0; --x) outline.push_back({double(x), 1, 0});
  CommitOutline(model, outline, true, kLineFill);
  for (int x = 1; x < columns; ++x) CommitOutline(model, {{double(x), 0, 0}, {double(x), 1, 0}}, false, kLineFill);
}

// The polyline drawn by one AddEdges call, in runs whose faces are rebuilt once each, gives the edges and faces of
// drawing its segments one AddEdge after another; only the ids may differ.
TEST(PolylineInsertionTest, OneCallGivesTheShapeOfDrawingTheSegmentsOneByOne) {
  std::vector<P3> long_zig_zag;
  for (int i = 0; i < 150; ++i) long_zig_zag.push_back({0.1 + 0.3 * i, i % 2 == 0 ? 0.25 : 0.75, 0});
  const auto strip = [](int columns) { return [columns](Model& model) { DrawStrip(model, columns); }; };
  // A wall standing on the strip's middle line: segments along that line meet it too, and segments crossing it
  // split its foot.
  const auto strip_and_wall = [](Model& model) {
    DrawStrip(model, 3);
    CommitOutline(model, {{0, 0.5, 0}, {3, 0.5, 0}, {3, 0.5, 1}, {0, 0.5, 1}}, true, kLineFill);
  };
  struct Case {
    std::string name;
    std::function<void(Model&)> setup;
    std::vector<P3> points;
  };
  // A square whose lower side lies in two pieces with a gap between x = 1 and x = 2.
  const auto square_with_gap = [](Model& model) {
    CommitOutline(model, {{0, 0, 0}, {1, 0, 0}}, false, kLineFill);
    CommitOutline(model, {{2, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {0, 0, 0}}, false, kLineFill);
  };
  const std::vector<Case> cases{
      {"crossing edges", strip(3), {{0.5, -0.5, 0}, {1.5, 0.5, 0}, {0.5, 0.8, 0}, {2.5, 1.5, 0}}},
      // Straight runs: each segment continues, overlaps or turns back along the line of the ones before it.
      {"a straight run turning back over itself",
       NothingFirst,
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1.5, 0, 0}, {3, 0, 0}, {2.5, 0, 0}, {4, 0, 0}, {-1, 0, 0}}},
      {"a straight run along a strip's side through its vertices",
       strip(3),
       {{-1, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {2.5, 0, 0}, {2, 0, 0}, {4, 0, 0}}},
      {"a straight run across faces, turning back inside one",
       strip(3),
       {{-0.5, 0.5, 0}, {0.2, 0.5, 0}, {1, 0.5, 0}, {1.7, 0.5, 0}, {1.2, 0.5, 0}, {2.6, 0.5, 0}, {3.5, 0.5, 0}}},
      {"a straight run that closes the gap in a face's side",
       square_with_gap,
       {{-1, 0, 0}, {-0.5, 0, 0}, {0.5, 0, 0}, {1.5, 0, 0}, {2.5, 0, 0}, {4, 0, 0}}},
      {"a straight run that starts inside a face and leaves it",
       square_with_gap,
       {{1, 1, 0}, {1.5, 1, 0}, {2, 1, 0}, {2.5, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}}},
      {"a straight run from a face's corner into it",
       square_with_gap,
       {{0, 3, 0}, {0.5, 2.5, 0}, {1, 2, 0}, {1.5, 1.5, 0}, {1, 2, 0}, {2, 1, 0}}},
      {"through vertices", strip(3), {{-1, -1, 0}, {1, 1, 0}, {2, 0, 0}, {3.5, 1.5, 0}}},
      {"along an edge", strip(3), {{1, -0.5, 0}, {1, 0.5, 0}, {2, 0.5, 0}, {2, 1.5, 0}, {0.5, 1.5, 0}}},
      {"touching itself in a face",
       strip(3),
       {{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.8, 0.8, 0}, {0.2, 0.8, 0}, {0.2, 0.2, 0}, {1.5, 0.5, 0}}},
      {"crossing itself after crossing an edge",
       strip(3),
       {{0.5, 0.2, 0}, {1.5, 0.8, 0}, {1.5, 0.2, 0}, {1.2, 0.8, 0}}},
      {"touching itself in an empty plane", NothingFirst, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0, 0}, {1, -1, 0}}},
      {"many runs across faces", strip(46), long_zig_zag},
      {"along a wall's foot", strip_and_wall, {{0.5, 0.2, 0}, {0.5, 0.5, 0}, {2.5, 0.5, 0}, {2.5, 0.8, 0}}},
      {"back and forth over a wall's foot",
       strip_and_wall,
       {{0.5, 0.2, 0}, {0.8, 0.8, 0}, {1.1, 0.2, 0}, {1.4, 0.8, 0}, {1.7, 0.2, 0}, {2.0, 0.8, 0}}},
  };
  for (const Case& c : cases) {
    for (const bool fill : {false, true}) {
      SCOPED_TRACE(c.name + (fill ? ", fill" : ", no fill"));
      Model at_once = EmptyModel();
      Model one_by_one = EmptyModel();
      c.setup(at_once);
      c.setup(one_by_one);
      auto operation = at_once.BeginOperation("Polyline");
      ASSERT_TRUE(operation.has_value());
      const auto drawn =
          at_once.GetRootEntities().AddEdges(*operation, c.points, std::nullopt, fill ? kLineFill : kNoFill);
      ASSERT_TRUE(drawn.has_value()) << drawn.error().message;
      ASSERT_TRUE(operation->Commit().has_value());
      CommitOutline(one_by_one, c.points, false, fill ? kLineFill : kNoFill);
      EXPECT_EQ(ShapeOf(at_once), ShapeOf(one_by_one));
      test::ExpectValidModel(at_once);
      // The edges reported run along the polyline from its first point to its last.
      ASSERT_FALSE(drawn->edges.empty());
      for (const Edge& edge : drawn->edges) {
        const bool on_polyline = [&] {
          for (size_t i = 1; i < c.points.size(); ++i) {
            if (OnSegment(edge.GetStart().GetPosition(), c.points[i - 1], c.points[i]) &&
                OnSegment(edge.GetEnd().GetPosition(), c.points[i - 1], c.points[i])) {
              return true;
            }
          }
          return false;
        }();
        EXPECT_TRUE(on_polyline) << edge.GetId().GetValue();
      }
    }
  }
}

}  // namespace polyline_insertion_test
}  // namespace model
