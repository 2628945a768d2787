// The indexed search for edges along a polyline finds what reading every edge of the context finds, in the same
// order.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "detail/PolylineEdges.h"
#include "model/ContextGeometry.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace scripting::detail {
namespace {

using Point = cgmath::Point3<double>;

// Every edge of the context, in its edge order, whose ends lie on one segment.
std::vector<model::EntityId> ScanEveryEdge(const model::Entities& context, const std::vector<Point>& points) {
  std::vector<model::EntityId> found;
  model::ForEachEdgeEnds(context, [&](const model::EdgeEnds& edge) {
    for (size_t i = 1; i < points.size(); ++i) {
      if (OnSegment(edge.start_point, points[i - 1], points[i]) &&
          OnSegment(edge.end_point, points[i - 1], points[i])) {
        found.push_back(edge.edge);
        return;
      }
    }
  });
  return found;
}

std::vector<model::EntityId> Indexed(const model::Entities& context, const std::vector<Point>& points) {
  std::vector<model::EntityId> ids;
  for (const model::Edge& edge : FindEdgesOnPolyline(context, points)) ids.push_back(edge.GetId());
  return ids;
}

class PolylineEdgesTest : public ::testing::Test {
 protected:
  void Draw(const std::vector<Point>& points) {
    auto operation = model_.BeginOperation("Draw");
    ASSERT_TRUE(operation.has_value());
    for (size_t i = 1; i < points.size(); ++i) {
      // Random segments may meet others in ways the kernel refuses; those are simply left out.
      (void)model_.GetRootEntities().AddEdge(*operation, points[i - 1], points[i], std::nullopt, {});
    }
    ASSERT_TRUE(operation->Commit().has_value());
  }
  void ExpectSameAsScan(const std::vector<Point>& points) {
    const model::Entities root = model_.GetRootEntities();
    EXPECT_EQ(Indexed(root, points), ScanEveryEdge(root, points));
  }

  model::Model model_;
};

TEST_F(PolylineEdgesTest, FindsWhatAScanOfEveryEdgeFinds) {
  std::mt19937 random(54);
  std::uniform_real_distribution<double> coordinate(-20, 20);
  const auto random_point = [&] { return Point{coordinate(random), coordinate(random), coordinate(random) / 10}; };
  for (int edge = 0; edge < 300; ++edge) Draw({random_point(), random_point()});
  // Collinear runs along x and a diagonal, overlapping each other and reaching past one another's ends.
  for (int run = 0; run < 20; ++run) {
    const double start = run * 0.7;
    Draw({{start, 3, 0}, {start + 1.5, 3, 0}});
    Draw({{start, start, start / 4}, {start + 2, start + 2, (start + 2) / 4}});
  }
  Draw({{-5, 3, 0}, {30, 3, 0}});
  const model::Entities root = model_.GetRootEntities();
  ASSERT_GT(root.GetEdges().size(), 300u);

  const std::vector<std::vector<Point>> polylines = {
      {{-5, 3, 0}, {30, 3, 0}},
      {{0, 3, 0}, {7, 3, 0}, {7, 3, 0.5}, {-2, 3, 0}},
      {{0, 0, 0}, {10, 10, 2.5}, {16, 16, 4}},
      {{16, 16, 4}, {0, 0, 0}},
      {{1, 1, 1}, {1, 1, 1}},
      {{-100, -100, 0}, {-99, -99, 0}},
  };
  for (const auto& polyline : polylines) ExpectSameAsScan(polyline);
  // Every random edge is found by a polyline over its own ends, and so are the pieces others cut from it.
  int checked = 0;
  model::ForEachEdgeEnds(root, [&](const model::EdgeEnds& edge) {
    if (checked++ % 7 == 0) ExpectSameAsScan({edge.start_point, edge.end_point});
  });
  EXPECT_FALSE(Indexed(root, polylines[0]).empty());
}

// Segments drawn across, along and over the ends of what is there, each read back from its own insertion's report.
TEST_F(PolylineEdgesTest, ADrawnSegmentsReportHoldsWhatAScanFinds) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-6, 6);
  const auto random_point = [&] { return Point{coordinate(random), coordinate(random), 0}; };
  for (int edge = 0; edge < 60; ++edge) Draw({random_point(), random_point()});
  Draw({{-3, 1, 0}, {3, 1, 0}});
  const std::vector<std::pair<Point, Point>> segments = {
      {{-4, 1, 0}, {4, 1, 0}},          // over an edge and past both its ends
      {{-1, 1, 0}, {1, 1 + 4e-10, 0}},  // inside it, one end a fraction of a nanometre off
      {{-6, -6, 0}, {6, 6, 0}},         // across many
      {{0, 0, 0}, {0, 0, 2}},           // out of the plane
  };
  const model::Entities root = model_.GetRootEntities();
  auto operation = model_.BeginOperation("Draw more");
  ASSERT_TRUE(operation.has_value());
  for (const auto& [a, b] : segments) {
    const auto drawn = root.AddEdge(*operation, a, b, std::nullopt, {});
    ASSERT_TRUE(drawn.has_value());
    std::vector<model::EntityId> reported;
    for (const model::Edge& edge : EdgesOnDrawnSegment(drawn->edges, a, b)) reported.push_back(edge.GetId());
    EXPECT_EQ(reported, ScanEveryEdge(root, {a, b}));
    EXPECT_FALSE(reported.empty());
  }
  ASSERT_TRUE(operation->Commit().has_value());
}

TEST_F(PolylineEdgesTest, AnEdgeOnSeveralSegmentsIsListedOnce) {
  Draw({{0, 0, 0}, {1, 0, 0}});
  const model::Entities root = model_.GetRootEntities();
  EXPECT_EQ(Indexed(root, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}}).size(), 1u);
  // Ends within a nanometre of the line and of the segment's ends count.
  EXPECT_EQ(Indexed(root, {{0, 5e-10, 0}, {1 - 5e-10, 0, 0}}).size(), 1u);
  EXPECT_TRUE(Indexed(root, {{0, 5e-9, 0}, {1, 5e-9, 0}}).empty());
}

}  // namespace
}  // namespace scripting::detail
