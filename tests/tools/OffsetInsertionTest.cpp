/*
 * Checks how offset contours turn into edges and curves of the model. Insert() runs
 * detail::InsertOffsetContours inside one model operation and commits when it succeeds;
 * CurveShape() then boils the stored edges down to curve sizes and a count of plain edges for
 * comparison. A contour holds its points, a closed flag and, where it has any, a source curve
 * number for each segment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "DrawingToolFixture.h"
#include "detail/OffsetInsertion.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Vertex.h"
#include "tools/OffsetSource.h"

namespace tools::test {
namespace {

constexpr uint64_t kNone = kNoOffsetCurve;

class OffsetInsertionTest : public DrawingToolFixture {
 protected:
  ToolVoidResult Insert(const model::BoundaryContour& contour, const cgmath::Affine3<double>& to_world = {}) {
    auto operation = model->BeginOperation("Offset");
    EXPECT_TRUE(operation.has_value());
    // A refused insertion skips the commit, and the operation goes out of scope with its error
    // handed to the caller.
    ToolVoidResult inserted =
        detail::InsertOffsetContours(*operation, root->GetEntities(), std::span(&contour, 1), {}, to_world);
    if (inserted) {
      EXPECT_TRUE(operation->Commit().has_value());
    }
    return inserted;
  }

  // The number of edges of each curve, in ascending order, and the number of plain edges.
  std::pair<std::vector<size_t>, size_t> CurveShape() const {
    std::vector<model::Curve> curves;
    size_t plain = 0;
    for (const model::Edge& edge : Edges()) {
      const auto curve = edge.GetCurve();
      if (!curve) ++plain;
      // A curve turns up once for each of its edges, so it is stored the first time and skipped
      // after that.
      if (curve && std::ranges::find(curves, *curve) == curves.end()) curves.push_back(*curve);
    }
    std::vector<size_t> sizes;
    for (const model::Curve& curve : curves) sizes.push_back(curve.GetEdges().size());
    // Sorted because the order in which the edges yield their curves is not part of the
    // expectation.
    std::ranges::sort(sizes);
    return {sizes, plain};
  }
};

TEST_F(OffsetInsertionTest, RunsOfOneSourceCurveBecomeOneCurveAndEverythingElsePlainEdges) {
  const std::vector<P3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<P3> pentagon{{0, 0, 0}, {1, 0, 0}, {1.5, 0.5, 0}, {1, 1, 0}, {0, 1, 0}};
  struct Case {
    std::string_view name;
    model::BoundaryContour contour;
    std::vector<size_t> curve_sizes;
    size_t plain;
  };
  // Number i belongs to the segment from point i to the next. In {0, kNone, kNone, 0} the last and
  // first segments meet at point 0, so they form one curve of two edges and leave two plain ones.
  // A run of a single segment becomes a plain edge.
  const Case cases[] = {
      {"no curves", {square, true, {}}, {}, 4},
      {"a run passing over the first point", {square, true, {0, kNone, kNone, 0}}, {2}, 2},
      {"a run inside", {pentagon, true, {kNone, 1, 1, kNone, kNone}}, {2}, 3},
      {"single segments of curves", {square, true, {0, kNone, 1, kNone}}, {}, 4},
      {"an open chain on one curve", {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, false, {3, 3}}, {2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the model, so that edges of the previous case are not counted.
    BuildModel([](model::ModelBuilder&) {});
    ASSERT_TRUE(Insert(c.contour).has_value());
    const auto [sizes, plain] = CurveShape();
    EXPECT_EQ(sizes, c.curve_sizes);
    EXPECT_EQ(plain, c.plain);
  }
}

TEST_F(OffsetInsertionTest, WorldPointsLandInTheContextsOwnCoordinates) {
  const model::BoundaryContour contour{{{10, 0, 0}, {11, 0, 0}, {11, 1, 0}}, false, {}};
  // The transform maps local to world by adding 10 to x, so insertion must apply its inverse:
  // world 10 to 11 becomes local 0 to 1.
  ASSERT_TRUE(Insert(contour, cgmath::Affine3<double>::Translation({10, 0, 0})).has_value());
  std::vector<P3> positions;
  for (const model::Edge& edge : Edges()) {
    positions.push_back(edge.GetStart().GetPosition());
    positions.push_back(edge.GetEnd().GetPosition());
  }
  EXPECT_TRUE(std::ranges::all_of(positions, [](const P3& p) { return p.x > -1e-9 && p.x < 1 + 1e-9; }));
}

TEST_F(OffsetInsertionTest, ARefusedInsertionReportsTheKernelsMessage) {
  // The first two points coincide, which would make an edge of zero length.
  const model::BoundaryContour contour{{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, false, {}};
  const ToolVoidResult inserted = Insert(contour);
  ASSERT_FALSE(inserted.has_value());
  EXPECT_EQ(inserted.error().code, ToolError::kModel);
  EXPECT_EQ(inserted.error().message, "edge endpoints must be finite and distinct");
}

}  // namespace
}  // namespace tools::test
