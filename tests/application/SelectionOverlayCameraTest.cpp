#include <gtest/gtest.h>

#include <vector>

#include "SelectionScene.h"
#include "application/presentation/SelectionOverlay.h"

namespace application::test {
namespace {

using drawing::OverlayWorldPath;

// Records one frame of `overlay` and returns the segment list's points.
std::vector<P3> SegmentsOfFrame(SelectionOverlay& overlay, const tools::EditContext& context,
                                const viewport::View* view) {
  drawing::OverlayRecorder recorder;
  overlay.Record(recorder, context, view, units::UnitSettings{});
  const std::vector<OverlayWorldPath> lines = WorldPathsOfKind(recorder.GetCommands(), drawing::kPathSegments);
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? std::vector<P3>{} : lines.front().points;
}

// A view from the side, the eye on the horizontal line through `target` at `eye`.
void LookFrom(viewport::View& view, const P3& eye, const P3& target) {
  view.GetCamera() = camera::Camera::MakeCamera(eye, target, {0, 0, 1}, true, 45);
  view.SetViewportSize({200, 200}, {200, 200}, 1);
}

// A camera-facing unit square turns about its own z axis so that its -y side faces the eye: seen from -y it keeps
// its placement, seen from +x it has turned a quarter. Orbiting redraws the box every frame from the same cache.
TEST(SelectionOverlayCameraTest, CameraFacingBoxesTurnTowardEachNewCamera) {
  const SelectionScene scene = BuildSelectionScene();
  const struct {
    const char* name;
    const model::DrawingElement& selected;
    P3 front_eye, side_eye, origin;
    Box front, side;
  } cases[] = {
      {"camera-facing instance",
       scene.facing,
       {0, -5, 0},
       {10, 5, 0},
       {0, 5, 0},
       {{0, 5, 0}, {1, 6, 0}},
       {{-1, 5, 0}, {0, 6, 0}}},
      // The group itself keeps its placement; only its camera-facing part at (2, 0, 0) inside turns.
      {"group round a camera-facing part",
       scene.holder,
       {2, 0, 0},
       {12, 10, 0},
       {2, 10, 0},
       {{2, 10, 0}, {3, 11, 0}},
       {{1, 10, 0}, {2, 11, 0}}},
      // Its fixed square stays inside the box whichever way the part turns.
      {"group round a fixed face and a camera-facing part",
       scene.mixed,
       {2, 20, 0},
       {12, 30, 0},
       {2, 30, 0},
       {{0, 30, 0}, {3, 31, 0}},
       {{0, 30, 0}, {2, 31, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::EditContext context = Selecting(scene.Root(), {c.selected, scene.face_edge});
    SelectionOverlay overlay;
    viewport::View view;
    const std::vector<P3> edge{{0, 0, 0}, {1, 0, 0}};

    // The selected edge first, then the box.
    const auto box_of_frame = [&](const P3& eye) {
      LookFrom(view, eye, c.origin);
      const std::vector<P3> points = SegmentsOfFrame(overlay, context, &view);
      EXPECT_EQ(points.size(), 26u);
      EXPECT_EQ(std::vector<P3>(points.begin(), points.begin() + 2), edge);
      return BoundsOf({points.begin() + 2, points.end()});
    };
    ExpectNearBox(box_of_frame(c.front_eye), c.front);
    ExpectNearBox(box_of_frame(c.side_eye), c.side);
    // Back to the first camera: the box turns back rather than keeping the last one.
    ExpectNearBox(box_of_frame(c.front_eye), c.front);
  }
}

TEST(SelectionOverlayCameraTest, WithoutAViewCameraFacingBoxesKeepTheirPlacement) {
  const SelectionScene scene = BuildSelectionScene();
  SelectionOverlay overlay;
  const std::vector<P3> points = SegmentsOfFrame(overlay, Selecting(scene.Root(), {scene.facing}), nullptr);
  EXPECT_EQ(points[0], (P3{0, 5, 0}));
  EXPECT_EQ(points[1], (P3{1, 5, 0}));
  ExpectNearBox(BoundsOf(points), {{0, 5, 0}, {1, 6, 0}});
}

// Editing inside a camera-facing instance, the whole context already turns with the camera: a camera-facing
// instance in there is boxed where it is placed.
TEST(SelectionOverlayCameraTest, InsideACameraFacingInstanceBoxesStayPut) {
  const SelectionScene scene = BuildSelectionScene();
  viewport::View view;
  LookFrom(view, {10, 20, 1}, {0, 20, 1});
  SelectionOverlay overlay;
  const std::vector<P3> points = SegmentsOfFrame(overlay, Selecting(scene.Into(scene.outer), {scene.badge}), &view);
  EXPECT_EQ(points[0], (P3{0, 20, 1}));
  EXPECT_EQ(points[1], (P3{1, 20, 1}));
  ExpectNearBox(BoundsOf(points), {{0, 20, 1}, {1, 21, 1}});
}

}  // namespace
}  // namespace application::test
