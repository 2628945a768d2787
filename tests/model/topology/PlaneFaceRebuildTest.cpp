// Tests of laying segments without touching the faces they cross, and of splitting a plane's faces by them after.
#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <utility>
#include <vector>

#include "FaceSplitTestSupport.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/LaidRun.h"
#include "topology/detail/SplitFacesByEdges.h"

namespace model {
namespace {

using Point3 = cgmath::Point3<double>;
using test::kFillFaces;

class PlaneFaceRebuildTest : public test::FaceSplitTest {
 protected:
  const detail::Plane kGround = detail::MakeNormalFrame({0, 0, 0}, {0, 0, 1});
  const detail::FaceFillPolicy kNoFill{};

  // Lays the segments in one operation and then rebuilds the ground's faces by them, in one pass or in `passes`,
  // each by the edges along the segments it lists; commits when the rebuild went ahead and aborts otherwise.
  std::expected<bool, ModelError> LayAndRebuild(const std::vector<std::pair<Point3, Point3>>& segments,
                                                const std::vector<std::vector<size_t>>& passes = {}) {
    auto operation = model_.BeginOperation("Lay");
    EXPECT_TRUE(operation.has_value());
    std::vector<detail::BBox3> boxes;
    for (const auto& [start, end] : segments) {
      boxes.push_back(geometry::GrowSearchBox(detail::BBox3::FromCorners(start, end), 1e-9));
    }
    std::expected<bool, ModelError> rebuilt;
    {
      detail::LaidRun run(State(), 0, boxes, kFillFaces);
      for (const auto& [start, end] : segments) {
        auto laid = detail::LaySegmentForRun(State(), 0, start, end, kFillFaces);
        EXPECT_TRUE(laid.has_value());
        if (laid) run.NoteSplits(laid->split_edges);
      }
      faces_after_laying_ = Root().faces.size();
      std::vector<std::vector<size_t>> groups = passes;
      if (groups.empty()) {
        groups.emplace_back();
        for (size_t s = 0; s < segments.size(); ++s) groups.back().push_back(s);
      }
      rebuilt = true;
      for (const std::vector<size_t>& group : groups) {
        // The edges along the segments now, the pieces later segments cut earlier ones into included.
        std::vector<EntityId> laid;
        for (const EntityId edge : Root().edges) {
          const auto [a, b] = EndsOf(edge);
          if (std::ranges::any_of(group, [&](size_t s) {
                return OnSegment(PositionOf(a), segments[s]) && OnSegment(PositionOf(b), segments[s]);
              })) {
            laid.push_back(edge);
          }
        }
        rebuilt = run.RebuildPlaneNear(kGround, laid, laid);
        if (!rebuilt || !*rebuilt) break;
      }
      if (rebuilt && *rebuilt) rebuilt = run.Finish(std::nullopt, {}, {});
      faces_after_rebuild_ = Root().faces.size();
    }
    if (rebuilt && *rebuilt) {
      EXPECT_TRUE(operation->Commit().has_value());
    } else {
      operation->Abort();
    }
    test::ExpectValidModel(model_);
    return rebuilt;
  }

  static bool OnSegment(const Point3& p, const std::pair<Point3, Point3>& segment) {
    const cgmath::Vector3<double> along = segment.second - segment.first;
    const double t = std::clamp(cgmath::Dot(p - segment.first, along) / cgmath::Dot(along, along), 0.0, 1.0);
    return cgmath::Length(p - (segment.first + along * t)) <= 1e-9;
  }

  double TotalArea() {
    double area = 0;
    for (const EntityId face : Root().faces) area += AreaOf(face);
    return area;
  }

  size_t faces_after_laying_ = 0;
  size_t faces_after_rebuild_ = 0;
};

TEST_F(PlaneFaceRebuildTest, LaidSegmentsSplitTheirFaceOnlyWhenThePlaneIsRebuilt) {
  DrawPolygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  ASSERT_EQ(Root().faces.size(), 1u);
  // Two crossing diagonals and a closed square inside, away from the outline.
  const auto rebuilt = LayAndRebuild({{{0, 0, 0}, {4, 4, 0}},
                                      {{4, 0, 0}, {0, 4, 0}},
                                      {{1, 3.5, 0}, {3, 3.5, 0}},
                                      {{3, 3.5, 0}, {3, 3.8, 0}},
                                      {{3, 3.8, 0}, {1, 3.8, 0}},
                                      {{1, 3.8, 0}, {1, 3.5, 0}}});
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().message;
  EXPECT_TRUE(*rebuilt);
  EXPECT_EQ(faces_after_laying_, 1u);
  // Four triangles, the top one holed by the little square, which becomes a face of its own.
  EXPECT_EQ(Root().faces.size(), 5u);
  EXPECT_NEAR(TotalArea(), 16.0, 1e-12);
  for (const EntityId face : Root().faces) EXPECT_GT(NormalZOf(face), 0.0);
}

TEST_F(PlaneFaceRebuildTest, ARegionInNoFaceIsLeftToTheSplitOfOneSegmentAtATime) {
  // Three sides of a square without a face; the fourth closes a region no face holds.
  for (const auto& [start, end] :
       std::vector<std::pair<Point3, Point3>>{{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}}) {
    ASSERT_TRUE(Insert(start, end, kNoFill).has_value());
  }
  const size_t edges = Root().edges.size();
  const auto rebuilt = LayAndRebuild({{{0, 1, 0}, {0, 0, 0}}});
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().message;
  EXPECT_FALSE(*rebuilt);
  EXPECT_EQ(faces_after_rebuild_, 0u);
  EXPECT_EQ(Root().edges.size(), edges);
  // Drawn on its own the side fills the square, facing the way that split chooses.
  ASSERT_TRUE(Insert({0, 1, 0}, {0, 0, 0}).has_value());
  EXPECT_EQ(Root().faces.size(), 1u);
}

TEST_F(PlaneFaceRebuildTest, AFaceOfAnotherPlaneWhoseEdgeASegmentSplitsGetsThePieces) {
  DrawPolygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  // A wall standing on the ground's front edge.
  DrawPolygon({{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2}});
  ASSERT_EQ(Root().faces.size(), 2u);
  // Across the ground from the middle of the edge it shares with the wall.
  const auto rebuilt = LayAndRebuild({{{2, 0, 0}, {2, 4, 0}}});
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().message;
  EXPECT_TRUE(*rebuilt);
  ASSERT_EQ(Root().faces.size(), 3u);
  // The ground in two halves, the wall whole with both pieces of its bottom edge.
  const auto wall = std::ranges::find_if(Root().faces, [&](EntityId face) { return NormalZOf(face) == 0.0; });
  ASSERT_NE(wall, Root().faces.end());
  EXPECT_EQ(LoopsOf(*wall).front().edges.size(), 5u);
  EXPECT_NEAR(AreaOf(*wall), 8.0, 1e-12);
  EXPECT_NEAR(TotalArea(), 24.0, 1e-12);
}

TEST_F(PlaneFaceRebuildTest, APlaneRebuiltTwiceIsLeftToTheSplitOfOneSegmentAtATime) {
  DrawPolygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  // The second pass over the ground would meet the square only as it was captured, already replaced.
  const auto rebuilt = LayAndRebuild({{{0, 0, 0}, {4, 4, 0}}, {{4, 0, 0}, {0, 4, 0}}}, {{0}, {1}});
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().message;
  EXPECT_FALSE(*rebuilt);
  EXPECT_EQ(Root().faces.size(), 1u);
  EXPECT_NEAR(TotalArea(), 16.0, 1e-12);
}

}  // namespace
}  // namespace model
