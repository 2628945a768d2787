// The indexed search for edges along a polyline, and a drawing's own report of them, find what reading every edge
// of the context finds, in the same order.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "detail/PolylineEdges.h"
#include "model/ContextGeometry.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "model/OnSegment.h"

namespace scripting::detail {
namespace {

using Point = cgmath::Point3<double>;

// Every edge of the context, in its edge order, whose ends lie on one segment.
std::vector<model::EntityId> ScanEveryEdge(const model::Entities& context, const std::vector<Point>& points) {
  std::vector<model::EntityId> found;
  model::ForEachEdgeEnds(context, [&](const model::EdgeEnds& edge) {
    for (size_t i = 1; i < points.size(); ++i) {
      if (model::OnSegment(edge.start_point, points[i - 1], points[i]) &&
          model::OnSegment(edge.end_point, points[i - 1], points[i])) {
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

// Segments and polylines drawn across, along, through and over the ends of what is there, and back onto
// themselves, each read back from its own insertion's report: it names what a search finds afterwards.
TEST_F(PolylineEdgesTest, ADrawingsReportHoldsWhatAScanFinds) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-6, 6);
  const auto random_point = [&] { return Point{coordinate(random), coordinate(random), 0}; };
  for (int edge = 0; edge < 60; ++edge) Draw({random_point(), random_point()});
  Draw({{-3, 1, 0}, {3, 1, 0}});
  Draw({{0.3 + 5e-10, -7, 0}, {0.3 + 5e-10, -8, 0}});
  const std::vector<std::vector<Point>> drawings = {
      {{-4, 1, 0}, {4, 1, 0}},                         // over an edge and past both its ends
      {{-1, 1, 0}, {1, 1 + 4e-10, 0}},                 // inside it, one end a fraction of a nanometre off
      {{-6, -6, 0}, {6, 6, 0}},                        // across many
      {{0, 0, 0}, {0, 0, 2}},                          // out of the plane
      {{-3, 1, 0}, {0, 4, 0}, {3, 1, 0}, {3, -2, 0}},  // through existing vertices
      {{-5, 1, 0}, {-2, 1, 0}, {2, 1, 0}, {2, 3, 0}},  // along an existing edge
      {{1, -2, 0}, {2, -2, 0}, {2, -1, 0}, {1.5, -2, 0}, {1.5, -3, 0}},  // back onto its own first segment
      {{-2, -5, 0}, {-2, 5, 0}, {-1.999999999, 0, 0}, {0, 0, 0}},        // a nanometre beside itself
      {{0, -7, 0}, {0.3, -7, 0}, {-6.7, 0, 0}},                          // a short step short of a vertex
  };
  const model::Entities root = model_.GetRootEntities();
  auto operation = model_.BeginOperation("Draw more");
  ASSERT_TRUE(operation.has_value());
  for (const std::vector<Point>& points : drawings) {
    const auto drawn = root.AddEdges(*operation, points, std::nullopt, {});
    ASSERT_TRUE(drawn.has_value()) << drawn.error().message;
    std::vector<model::EntityId> reported;
    for (const model::Edge& edge : InEdgeOrder(drawn->edges)) reported.push_back(edge.GetId());
    EXPECT_EQ(reported, ScanEveryEdge(root, points));
    EXPECT_EQ(reported, Indexed(root, points));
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
