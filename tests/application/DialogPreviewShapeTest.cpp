#include <gtest/gtest.h>

#include <vector>

#include "HandlerFixture.h"
#include "application/DialogPreviewShape.h"
#include "model/Face.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

class DialogPreviewShapeTest : public HandlerTest {
 protected:
  Elements DrawEdge(P3 start, P3 end, bool fill = false) {
    auto operation = Model().BeginOperation("Draw");
    EXPECT_TRUE(operation.has_value());
    const auto inserted = Model().GetRootEntities().AddEdge(*operation, start, end, std::nullopt, {.fill = fill});
    EXPECT_TRUE(inserted.has_value());
    EXPECT_TRUE(operation->Commit().has_value());
    return {inserted->edges.begin(), inserted->edges.end()};
  }
};

TEST_F(DialogPreviewShapeTest, DivideMarksEachSelectedEdgeFromItsStart) {
  Elements edges = DrawEdge({0, 0, 7}, {4, 0, 7});
  const Elements second = DrawEdge({0, 2, 7}, {0, 6, 7});
  edges.insert(edges.end(), second.begin(), second.end());
  ASSERT_EQ(edges.size(), 2u);
  Select(edges);
  const DialogPreviewShape shape = BuildDialogPreviewShape(DividePreview{.count = 4}, Context().selection);
  const std::vector<P3> expected = {{1, 0, 7}, {2, 0, 7}, {3, 0, 7}, {0, 3, 7}, {0, 4, 7}, {0, 5, 7}};
  ASSERT_EQ(shape.division_points.size(), expected.size());
  for (size_t index = 0; index < expected.size(); ++index) {
    EXPECT_NEAR(shape.division_points[index].x, expected[index].x, 1e-12) << index;
    EXPECT_NEAR(shape.division_points[index].y, expected[index].y, 1e-12) << index;
    EXPECT_NEAR(shape.division_points[index].z, expected[index].z, 1e-12) << index;
  }
  EXPECT_TRUE(shape.box_edges.empty());
  for (const int32_t count : {1, 0, -3}) {
    EXPECT_TRUE(BuildDialogPreviewShape(DividePreview{.count = count}, Context().selection).division_points.empty());
  }
}

TEST_F(DialogPreviewShapeTest, TheSelectionBoxHasTwelveEdgesOnItsBounds) {
  DrawEdge({0, 0, 9}, {2, 0, 9});
  DrawEdge({2, 0, 9}, {2, 3, 9});
  DrawEdge({2, 3, 9}, {0, 0, 9}, true);
  std::vector<model::Face> faces = Model().GetRootEntities().GetFaces();
  ASSERT_FALSE(faces.empty());
  Select({faces.back()});
  const DialogPreviewShape shape = BuildDialogPreviewShape(SelectionBoxPreview{}, Context().selection);
  ASSERT_EQ(shape.box_edges.size(), 24u);
  EXPECT_TRUE(shape.division_points.empty());
  for (size_t index = 0; index < shape.box_edges.size(); index += 2) {
    const P3& a = shape.box_edges[index];
    const P3& b = shape.box_edges[index + 1];
    // Each edge runs along one axis of the flat box.
    const int differing = (a.x != b.x) + (a.y != b.y) + (a.z != b.z);
    EXPECT_LE(differing, 1) << index;
    EXPECT_EQ(a.z, 9);
    EXPECT_EQ(b.z, 9);
  }
  Select({});
  EXPECT_TRUE(BuildDialogPreviewShape(SelectionBoxPreview{}, Context().selection).box_edges.empty());
}

}  // namespace
}  // namespace application::test
