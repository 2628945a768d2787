// Tests of laying segments without touching the faces they cross, and of splitting a plane's faces by them after.
#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <utility>
#include <vector>

#include "FaceSplitTestSupport.h"
#include "core/detail/PlanarPolygon.h"
#include "topology/detail/PlaneFaceRebuild.h"

namespace model {
namespace {

using Point3 = cgmath::Point3<double>;
using test::kFillFaces;

class PlaneFaceRebuildTest : public test::FaceSplitTest {
 protected:
  const detail::Plane kGround = detail::MakeNormalFrame({0, 0, 0}, {0, 0, 1});
  const detail::FaceFillPolicy kNoFill{};

  // Lays the segments in one operation and then rebuilds the ground's faces by them; commits when the rebuild
  // went ahead and aborts otherwise.
  std::expected<bool, ModelError> LayAndRebuild(const std::vector<std::pair<Point3, Point3>>& segments) {
    auto operation = model_.BeginOperation("Lay");
    EXPECT_TRUE(operation.has_value());
    for (const auto& [start, end] : segments) {
      EXPECT_TRUE(detail::LaySegmentEdges(State(), 0, start, end, kFillFaces).has_value());
    }
    faces_after_laying_ = Root().faces.size();
    // The edges along the segments now, the pieces later segments cut earlier ones into included.
    std::vector<EntityId> laid;
    for (const EntityId edge : Root().edges) {
      const auto [a, b] = EndsOf(edge);
      if (std::ranges::any_of(segments, [&](const std::pair<Point3, Point3>& segment) {
            return OnSegment(PositionOf(a), segment) && OnSegment(PositionOf(b), segment);
          })) {
        laid.push_back(edge);
      }
    }
    auto rebuilt = detail::RebuildFacesInPlane(State(), 0, kGround, laid, laid, kFillFaces);
    faces_after_rebuild_ = Root().faces.size();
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

}  // namespace
}  // namespace model
