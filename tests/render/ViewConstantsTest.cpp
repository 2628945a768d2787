/*
 * Checks the matrices and depth planes computed for a frame by pushing points through them and
 * comparing device coordinates. Most tests start from FrameLookingAtOrigin, whose eye sits at y =
 * -10 and looks along +y, so a point on the view axis has depth y + 10. ApplyMatrix does the raw
 * product, and ProjectToDevice and UnprojectDevice add the division by w. The cases cover the fit
 * of the near and far planes to scene and overlays, reversed depth, sky rays and the matrix
 * inverse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>

#include "drawing/OverlayRecorder.h"
#include "render/ViewConstants.h"

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;
using Box = cgmath::BBox3<double>;
using render::ComputeViewConstants;
using render::Matrix4;

// Holds clip coordinates as they leave the matrix, or device coordinates with w set to 1 after the
// division.
struct DevicePoint {
  double x, y, z, w;
};

DevicePoint ApplyMatrix(const Matrix4& m, double x, double y, double z, double w = 1) {
  // Matrices are stored column by column: element (r, c) is m[4 * c + r], and the translation sits
  // in m[12] to m[14].
  const auto row = [&](int r) { return m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r] * w; };
  return {row(0), row(1), row(2), row(3)};
}

// Normalised device coordinates of a world point.
DevicePoint ProjectToDevice(const Matrix4& m, const Point& p) {
  const DevicePoint c = ApplyMatrix(m, p.x, p.y, p.z);
  return {c.x / c.w, c.y / c.w, c.z / c.w, 1};
}

Point UnprojectDevice(const Matrix4& inverse, double x, double y, double depth) {
  const DevicePoint c = ApplyMatrix(inverse, x, y, depth);
  // The inverse of a perspective matrix also gives a w other than 1, so the division is needed on
  // the way back too.
  return {c.x / c.w, c.y / c.w, c.z / c.w};
}

// Ten units in front of the origin along +y, looking at it.
drawing::FrameSnapshot FrameLookingAtOrigin(bool perspective) {
  drawing::FrameSnapshot frame;
  frame.camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, perspective, 60);
  frame.size = {800, 400};
  frame.framebuffer_size = {800, 400};
  return frame;
}

// One point on the view axis, recorded as a line list: depth 100 puts it at y = 90. A single point
// is enough to count towards the depth range.
std::vector<drawing::OverlayCommand> WorldPointAtDepth(double depth) {
  drawing::OverlayRecorder recorder;
  const Point point{0, depth - 10, 0};
  recorder.AddLineList(std::span(&point, 1));
  return recorder.GetCommands();
}

TEST(ViewConstantsTest, NearAndFarFollowTheSceneAndTheProjection) {
  struct Case {
    const char* name;
    bool perspective;
    std::optional<Box> bounds;
    double near_plane, far_plane, radius;
  };
  // The box behind the eye spans depths -10 to 11, so its margin is 0.21. A parallel view keeps
  // the near plane at -10.21, while perspective needs it in front of the eye and stops at 0.001.
  // The radius reaches from the origin to the farthest corner: sqrt(1 + 400 + 1). The tiny box
  // shows the lower limits: 1% of its range would be 0.00001, but the margin is 0.01, and so is
  // the radius.
  const Case cases[] = {
      {"empty model", true, std::nullopt, 8.5, 12.5, 1.0},
      {"empty model, parallel", false, std::nullopt, 8.5, 12.5, 1.0},
      // Depths 9 to 11 with a margin of 1% of the range.
      {"unit box", true, Box{{-1, -1, -1}, {1, 1, 1}}, 8.98, 11.02, std::sqrt(3.0)},
      {"scene behind the eye", true, Box{{-1, -20, -1}, {1, 1, 1}}, 0.001, 11.21, std::sqrt(402.0)},
      {"scene behind the eye, parallel", false, Box{{-1, -20, -1}, {1, 1, 1}}, -10.21, 11.21, std::sqrt(402.0)},
      {"tiny box", true, Box{{0, 0, 0}, {0.001, 0.001, 0.001}}, 9.99, 10.011, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto constants = ComputeViewConstants(c.bounds, FrameLookingAtOrigin(c.perspective), true);
    EXPECT_NEAR(constants.near_plane, c.near_plane, 1e-5);
    EXPECT_NEAR(constants.far_plane, c.far_plane, 1e-5);
    EXPECT_NEAR(constants.scene_radius, c.radius, 1e-12);
    EXPECT_EQ(constants.eye_distance, 10);
    EXPECT_EQ(constants.eye, (Point{0, -10, 0}));
  }
}

// Only the overlay lists drawn this frame reach into the depth range, and never the screen overlay.
TEST(ViewConstantsTest, OverlaysDrawnThisFrameExtendTheDepthRange) {
  struct Case {
    const char* name;
    void (*place)(drawing::FrameSnapshot&, std::vector<drawing::OverlayCommand>);
    double far_plane;
  };
  const double beyond = 100;
  // At depth 100 the margin for overlays is the fixed 0.01. A result of 12.5, the empty model's
  // far plane, means the overlay was left out.
  const double extended = beyond + 0.01;
  const Case cases[] = {
      {"view overlay", [](auto& f, auto c) { f.overlay = std::move(c); }, extended},
      {"view overlay off",
       [](auto& f, auto c) {
         f.overlay = std::move(c);
         f.overlay_on = false;
       },
       12.5},
      {"tool overlay", [](auto& f, auto c) { f.tool_overlay = std::move(c); }, extended},
      {"tool overlay off",
       [](auto& f, auto c) {
         f.tool_overlay = std::move(c);
         f.tool_overlay_on = false;
       },
       12.5},
      {"guides", [](auto& f, auto c) { f.guides = std::move(c); }, extended},
      {"guides off",
       [](auto& f, auto c) {
         f.guides = std::move(c);
         f.guides_on = false;
       },
       12.5},
      {"annotations", [](auto& f, auto c) { f.annotations = std::move(c); }, extended},
      {"working marks", [](auto& f, auto c) { f.working_marks = std::move(c); }, extended},
      {"screen overlay", [](auto& f, auto c) { f.screen_overlay = std::move(c); }, 12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new frame for each case, so that a list or switch set by one does not carry over to the
    // next.
    drawing::FrameSnapshot frame = FrameLookingAtOrigin(true);
    c.place(frame, WorldPointAtDepth(beyond));
    EXPECT_NEAR(ComputeViewConstants(std::nullopt, frame, true).far_plane, c.far_plane, 1e-5);
  }

  // Far away the margin is relative; point crosses count, screen paths, infinite lines and stray points do not.
  drawing::FrameSnapshot frame = FrameLookingAtOrigin(true);
  drawing::OverlayRecorder recorder;
  const Point far_cross{0, 1e4 - 10, 0};
  recorder.AddPoints(std::span(&far_cross, 1), 5);
  const Point stray{0, INFINITY, 0};
  recorder.AddPoints(std::span(&stray, 1), 5);
  const cgmath::Point2<float> pixels[] = {{0, 0}, {5e6f, 5e6f}};
  recorder.AddScreenPath(drawing::kPathSegments, pixels);
  // If this line counted, its origin at y = 50000 would push the far plane past 50010.
  const drawing::OverlayLine axis{{0, 5e4, 0}, {0, 1, 0}};
  recorder.AddSegments(std::span(&axis, 1));
  const Point near_point{0, -9.5, 0};
  recorder.AddLineStrip(std::span(&near_point, 1));
  frame.overlay = recorder.GetCommands();
  const auto constants = ComputeViewConstants(std::nullopt, frame, true);
  // The cross at depth 10000 gets a margin of 0.1, a hundred-thousandth of its depth. The near
  // point at depth 0.5 gets the fixed 0.01, which gives 0.49.
  EXPECT_NEAR(constants.far_plane, 1e4 + 0.1, 1e-3);
  EXPECT_NEAR(constants.near_plane, 0.49, 1e-6);
}

TEST(ViewConstantsTest, DepthIsReversedBetweenTheFittedPlanes) {
  for (const bool perspective : {true, false}) {
    SCOPED_TRACE(perspective ? "perspective" : "parallel");
    const Box box{{-1, -1, -1}, {1, 1, 1}};
    const auto constants = ComputeViewConstants(box, FrameLookingAtOrigin(perspective), true);
    const Matrix4& vp = constants.view_projection;

    // Subtracting 10 turns a depth into a y coordinate on the view axis.
    const DevicePoint at_near = ProjectToDevice(vp, {0, constants.near_plane - 10.0, 0});
    const DevicePoint at_far = ProjectToDevice(vp, {0, constants.far_plane - 10.0, 0});
    const DevicePoint target = ProjectToDevice(vp, {0, 0, 0});
    EXPECT_NEAR(at_near.z, 1, 1e-5);
    EXPECT_NEAR(at_far.z, 0, 1e-5);
    EXPECT_NEAR(target.x, 0, 1e-6);
    EXPECT_NEAR(target.y, 0, 1e-6);

    // Up is up on the screen, right is right, and the 2:1 target halves x against y.
    const DevicePoint up = ProjectToDevice(vp, {0, 0, 1});
    const DevicePoint right = ProjectToDevice(vp, {1, 0, 0});
    EXPECT_GT(up.y, 0);
    // Both points are one unit from the axis at the same depth, so only the 800 by 400 aspect
    // ratio separates the two results.
    EXPECT_NEAR(right.x, up.y / 2, 1e-6);

    // Sends the projected point back through the inverse, which must return (1, 0, 0) in both
    // projections.
    const Point back = UnprojectDevice(constants.inverse_view_projection, right.x, right.y, right.z);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    EXPECT_NEAR(back.z, 0, 1e-4);
  }

  // The visible half height of a parallel view is the eye distance times tan(fov / 2).
  const auto parallel = ComputeViewConstants(std::nullopt, FrameLookingAtOrigin(false), true);
  // Half of the 60 degree field is pi / 6, so the half height is about 5.77, and a point that high
  // lands on the top edge at y = 1.
  const double half_height = 10 * std::tan(std::numbers::pi / 6);
  EXPECT_NEAR(ProjectToDevice(parallel.view_projection, {0, 0, half_height}).y, 1, 1e-5);

  // A clip space from -1 to 1 keeps the near plane at 1 and moves the far plane to -1.
  const auto minus_one = ComputeViewConstants(std::nullopt, FrameLookingAtOrigin(true), false);
  // The empty model's planes at depths 8.5 and 12.5 are y = -1.5 and y = 2.5.
  EXPECT_NEAR(ProjectToDevice(minus_one.view_projection, {0, -1.5, 0}).z, 1, 1e-5);
  EXPECT_NEAR(ProjectToDevice(minus_one.view_projection, {0, 2.5, 0}).z, -1, 1e-5);
}

// Unprojecting a pixel at depths 0 and 1 gives its viewing ray away from the eye, wherever the eye is.
TEST(ViewConstantsTest, SkyRaysLeaveTheEye) {
  for (const bool perspective : {true, false}) {
    SCOPED_TRACE(perspective ? "perspective" : "parallel");
    drawing::FrameSnapshot frame = FrameLookingAtOrigin(perspective);
    // The eye moves away from the origin but still looks along +y, so the expected directions stay
    // simple.
    frame.camera.SetEyeTargetUp({100, -10, 50}, {100, 0, 50}, {0, 0, 1});
    const Matrix4& sky = ComputeViewConstants(std::nullopt, frame, true).inverse_sky_view_projection;
    const auto ray = [&](double x, double y) {
      // In this matrix depth 1 lies farther along the ray than depth 0, the opposite of the
      // reversed `view_projection`. Swapping the two terms would turn the ray round.
      const Vector d = UnprojectDevice(sky, x, y, 1) - UnprojectDevice(sky, x, y, 0);
      return d / cgmath::Length(d);
    };
    const Vector centre = ray(0, 0);
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 1, 1e-5);
    EXPECT_NEAR(centre.z, 0, 1e-5);
    const Vector top = ray(0, 1);
    if (perspective) {
      // The top edge of a 60 degree view looks 30 degrees up.
      EXPECT_NEAR(std::atan2(top.z, top.y), std::numbers::pi / 6, 1e-5);
    } else {
      // Parallel rays share one direction, so the top edge looks along +y just like the centre.
      EXPECT_NEAR(top.y, 1, 1e-5);
    }
  }
}

TEST(ViewConstantsTest, InvertMatrixUndoesAProjection) {
  const auto constants = ComputeViewConstants(std::nullopt, FrameLookingAtOrigin(true), true);
  const Matrix4 product = [&] {
    Matrix4 p{};
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) {
        // Column-major product of the projection and its inverse: entry (r, c) sums row r of the
        // first against column c of the second. It must be the identity within 1e-5.
        for (int k = 0; k < 4; ++k)
          p[4 * c + r] += constants.view_projection[4 * k + r] * constants.inverse_view_projection[4 * c + k];
      }
    }
    return p;
  }();
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(product[4 * c + r], r == c ? 1 : 0, 1e-5) << r << "," << c;
  }
  // The camera's up is already a unit vector at right angles to the view direction, so it can be
  // compared exactly.
  EXPECT_EQ(constants.up, (std::array<float, 3>{0, 0, 1}));
}

}  // namespace
