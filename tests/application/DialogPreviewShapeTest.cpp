/*
 * Checks the geometry that open dialogs preview in the view: division points on edges, the box
 * around a selection and the outline of 3D lettering. The fixture draws into the handler's model,
 * sets up a camera and has the shape built from the preview, the selection and an outline cache.
 * View and cache live as long as the test, so a later step can use the camera that an earlier
 * Shape call left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HandlerFixture.h"
#include "application/text3d/DialogPreviewShape.h"
#include "application/text3d/Text3d.h"
#include "foundation/camera/Camera.h"
#include "model/ComponentInstance.h"
#include "model/Face.h"
#include "viewport/View.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

class DialogPreviewShapeTest : public HandlerTest {
 protected:
  // An edge that closes a loop creates a face when fill is set. The inserted edges come back as
  // drawing elements, ready to be selected.
  Elements DrawEdge(P3 start, P3 end, bool fill = false) {
    auto operation = Model().BeginOperation("Draw");
    EXPECT_TRUE(operation.has_value());
    const auto inserted = Model().GetRootEntities().AddEdge(*operation, start, end, std::nullopt, {.fill = fill});
    EXPECT_TRUE(inserted.has_value());
    EXPECT_TRUE(operation->Commit().has_value());
    return {inserted->edges.begin(), inserted->edges.end()};
  }

  // The shape as the session builds it for an 800 × 600 viewport whose camera looks from `eye` at `target`.
  DialogPreviewShape Shape(const DialogPreview& preview, P3 eye = {3, 3, 20}, P3 target = {3, 3, 0},
                           cgmath::Vector3<double> up = {0, 1, 0}) {
    view.SetViewportSize({800, 600}, {800, 600}, 1);
    view.GetCamera() = camera::Camera::MakeCamera(eye, target, up, true, 45);
    // The pixel (400, 300) is the centre of the viewport, so without a point of its own a preview
    // follows the ray from the eye to the target.
    return BuildDialogPreviewShape(preview, Model(), Context().selection, view, {400, 300}, cache);
  }

  viewport::View view;
  TextOutlineCache cache;
};

TEST_F(DialogPreviewShapeTest, DivideMarksEachSelectedEdgeFromItsStart) {
  Elements edges = DrawEdge({0, 0, 7}, {4, 0, 7});
  const Elements second = DrawEdge({0, 2, 7}, {0, 6, 7});
  edges.insert(edges.end(), second.begin(), second.end());
  ASSERT_EQ(edges.size(), 2u);
  Select(edges);
  // A count of 4 cuts each edge into four parts and marks the three inner points: x = 1, 2, 3 on
  // the first edge and y = 3, 4, 5 on the second, which starts at y = 2.
  const DialogPreviewShape shape = Shape(DividePreview{.count = 4});
  const std::vector<P3> expected = {{1, 0, 7}, {2, 0, 7}, {3, 0, 7}, {0, 3, 7}, {0, 4, 7}, {0, 5, 7}};
  ASSERT_EQ(shape.division_points.size(), expected.size());
  for (size_t index = 0; index < expected.size(); ++index) {
    EXPECT_NEAR(shape.division_points[index].x, expected[index].x, 1e-12) << index;
    EXPECT_NEAR(shape.division_points[index].y, expected[index].y, 1e-12) << index;
    EXPECT_NEAR(shape.division_points[index].z, expected[index].z, 1e-12) << index;
  }
  EXPECT_TRUE(shape.box_edges.empty());
  // Fewer than two parts leave no inner point, and zero or negative counts are accepted without
  // marks.
  for (const int32_t count : {1, 0, -3}) {
    EXPECT_TRUE(Shape(DividePreview{.count = count}).division_points.empty());
  }
}

TEST_F(DialogPreviewShapeTest, TheSelectionBoxHasTwelveEdgesOnItsBounds) {
  DrawEdge({0, 0, 9}, {2, 0, 9});
  DrawEdge({2, 0, 9}, {2, 3, 9});
  // The third edge closes the triangle and asks for filling, which yields the face selected below.
  DrawEdge({2, 3, 9}, {0, 0, 9}, true);
  std::vector<model::Face> faces = Model().GetRootEntities().GetFaces();
  ASSERT_FALSE(faces.empty());
  Select({faces.back()});
  const DialogPreviewShape shape = Shape(SelectionBoxPreview{});
  // Twelve edges are stored as consecutive pairs of end points. The face is flat, so the four
  // edges along z have no length, which is why zero differing coordinates are allowed below.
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
  EXPECT_TRUE(Shape(SelectionBoxPreview{}).box_edges.empty());
}

const Text3dParameters kLettering{.text = "Ab", .height = 0.5, .depth = 0.1, .upright = false, .font = ""};

// The outline in its own frame, before any placement. Tests move it to the expected position and
// compare point by point, so the order of the points matters too.
std::vector<P3> Outline() {
  return Build3dTextOutline(kLettering).value();
}

std::vector<P3> Moved(const std::vector<P3>& points, const cgmath::Affine3<double>& transform) {
  std::vector<P3> moved;
  for (const P3& point : points) moved.push_back(transform.TransformPoint(point));
  return moved;
}

void ExpectNear(const std::vector<P3>& actual, const std::vector<P3>& expected, double tolerance) {
  // A fatal check, because the loop indexes both lists by the length of the first.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << i;
    EXPECT_NEAR(actual[i].z, expected[i].z, tolerance) << i;
  }
}

// New lettering lies on the ground where the ray through the viewport centre, or the preview's own point, meets it;
// a ray that never reaches the ground ahead puts it around the camera's target.
TEST_F(DialogPreviewShapeTest, NewLetteringLiesOnTheGroundUnderThePointer) {
  const std::vector<P3> outline = Outline();
  ExpectNear(Shape(Text3dPreview{.parameters = kLettering}).text_outline,
             Moved(outline, cgmath::Affine3<double>::Translation({3, 3, 0})), 1e-9);
  // The projection uses the camera and viewport size set by the Shape call just above. The pixel
  // is stored in floats, so the way back to the ground is compared with a tolerance of 1e-4
  // instead of 1e-9.
  const std::optional<cgmath::Point2<float>> pixel = view.ProjectPoint({5, 4, 0});
  ASSERT_TRUE(pixel.has_value());
  ExpectNear(Shape(Text3dPreview{.parameters = kLettering, .screen_point = pixel}).text_outline,
             Moved(outline, cgmath::Affine3<double>::Translation({5, 4, 0})), 1e-4);
  // Looking level at the horizon, and up at the sky.
  ExpectNear(Shape(Text3dPreview{.parameters = kLettering}, {0, -10, 1}, {0, 0, 1}, {0, 0, 1}).text_outline,
             Moved(outline, cgmath::Affine3<double>::Translation({0, 0, 1})), 1e-9);
  // The eye is above the ground and looks upwards, so the ray would meet the ground only behind
  // it, and the lettering goes to the target at height 10.
  ExpectNear(Shape(Text3dPreview{.parameters = kLettering}, {0, 0, 5}, {0, 0.1, 10}).text_outline,
             Moved(outline, cgmath::Affine3<double>::Translation({0, 0.1, 10})), 1e-9);

  // Blank text and a height of zero give an empty outline and no error.
  EXPECT_TRUE(Shape(Text3dPreview{.parameters = {.text = " ", .height = 1}}).text_outline.empty());
  EXPECT_TRUE(Shape(Text3dPreview{.parameters = {.text = "A", .height = 0}}).text_outline.empty());
}

TEST_F(DialogPreviewShapeTest, EditedLetteringShowsOnEveryVisibleCopy) {
  const auto lettering = Build3dText(kLettering, Model(), true);
  ASSERT_TRUE(lettering.has_value());
  auto operation = Model().BeginOperation("Place");
  const auto at = [](double x) { return cgmath::Affine3<double>::Translation({x, 0, 0}); };
  std::vector<model::ComponentInstance> copies;
  for (const double x : {0.0, 4.0, 8.0}) {
    const auto pasted = Model().GetRootEntities().PasteEntities(*operation, *lettering, at(x));
    ASSERT_TRUE(pasted.has_value());
    copies.emplace_back(pasted->front().GetState(), pasted->front().GetId());
  }
  // The middle copy, at x = 4, is hidden, so only the outlines at 0 and 8 are expected, in the
  // order of pasting.
  ASSERT_TRUE(copies[1].SetHidden(*operation, true).has_value());
  ASSERT_TRUE(operation->Commit().has_value());

  std::vector<P3> expected = Moved(Outline(), at(0));
  const std::vector<P3> third = Moved(Outline(), at(8));
  expected.insert(expected.end(), third.begin(), third.end());
  const DialogPreviewShape shape =
      Shape(Text3dPreview{.parameters = kLettering, .definition = copies[0].GetDefinition()});
  ExpectNear(shape.text_outline, expected, 1e-12);
  EXPECT_TRUE(shape.box_edges.empty());
}

TEST_F(DialogPreviewShapeTest, TheOutlineIsBuiltOncePerSettings) {
  const std::vector<P3>* first = cache.Get({.parameters = kLettering});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, Outline());
  // The same pointer shows that a moved pointer position does not cause a rebuild; only the
  // lettering's settings decide.
  EXPECT_EQ(cache.Get({.parameters = kLettering, .screen_point = cgmath::Point2<float>{1, 2}}), first);
  Text3dParameters upright = kLettering;
  upright.upright = true;
  EXPECT_EQ(*cache.Get({.parameters = upright}), Build3dTextOutline(upright).value());
  // Settings that cannot be built give a null pointer, which callers have to check before use.
  EXPECT_EQ(cache.Get({.parameters = {.text = "A", .height = -1}}), nullptr);
}

}  // namespace
}  // namespace application::test
