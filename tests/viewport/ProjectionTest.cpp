/*
 * Checks how a camera and a view size become a projection that maps model points to pixels and
 * pixels back to rays. Unusable input is refused at creation, with an error code and message, so
 * the later tests work on a projection that already exists. Most of them run the same points
 * through a perspective and a parallel camera, since the two differ in depth limits and ray
 * origins. The last tests tie the directions together: a projected point must lie on the ray
 * through its pixel, and a fraction along a screen segment must lead back to the matching model
 * point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "viewport/Projection.h"

namespace {

using camera::Camera;
using viewport::Projection;
using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// The centre of this view is pixel (480, 320), the value that many expectations below use.
constexpr cgmath::Size<int32_t> kView{960, 640};

Projection MakeProjection(const camera::Camera& camera, cgmath::Size<int32_t> size = kView) {
  auto projection = Projection::Create(camera, size);
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // projection that exists.
  EXPECT_TRUE(projection.has_value()) << projection.error().message;
  return *projection;
}

// The camera is taken by value, so the caller's perspective camera stays as it was.
camera::Camera ParallelCopy(camera::Camera camera) {
  camera.SetPerspective(false);
  return camera;
}

TEST(CameraTest, DefaultLooksAtTheOriginFromThreeUnitsFifteenDegreesUp) {
  const camera::Camera camera;
  const Vector eye = cgmath::AsVector(camera.Eye());
  EXPECT_NEAR(cgmath::Length(eye), 3.0, 1e-8);
  // The height over the distance is the sine of the elevation: an eye at z of about 0.776 and
  // distance 3 gives 15 degrees.
  EXPECT_NEAR(std::asin(eye.z / 3.0) * 180 / std::numbers::pi, 15.0, 1e-6);
  // Equal and opposite x and y place the eye on a diagonal between the axes.
  EXPECT_DOUBLE_EQ(eye.x, -eye.y);
  EXPECT_EQ(camera.Target(), (Point{0, 0, 0}));
  EXPECT_TRUE(camera.IsPerspective());
}

TEST(ProjectionTest, CreateRejectsUnusableCamerasAndSizes) {
  struct Case {
    const char* name;
    camera::Camera camera;
    cgmath::Size<int32_t> size;
    std::string message;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A basis needs a finite view direction that is not zero and not parallel to the up vector;
  // three rows each break one of these conditions. The field of view must lie strictly between 0
  // and 180 degrees, for parallel cameras too, and NaN must be refused although it compares false
  // with both limits.
  const Case cases[] = {
      {"empty size", camera::Camera{}, {0, 0}, "view dimensions must be non-empty"},
      {"negative height", camera::Camera{}, {10, -1}, "view dimensions must be non-empty"},
      {"eye at target", camera::Camera::MakeCamera({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, true, 45), kView,
       "camera basis is degenerate"},
      {"looking down the up vector", camera::Camera::MakeCamera({0, 0, 5}, {0, 0, 0}, {0, 0, 1}, true, 45), kView,
       "camera basis is degenerate"},
      {"infinite eye", camera::Camera::MakeCamera({inf, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, 45), kView,
       "camera basis is degenerate"},
      {"field of view 0", camera::Camera::MakeCamera({5, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, 0), kView,
       "camera field of view is invalid"},
      {"parallel field of view 180", camera::Camera::MakeCamera({5, 0, 0}, {0, 0, 0}, {0, 0, 1}, false, 180), kView,
       "camera field of view is invalid"},
      {"field of view NaN", camera::Camera::MakeCamera({5, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, std::nan("")), kView,
       "camera field of view is invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto projection = Projection::Create(c.camera, c.size);
    ASSERT_FALSE(projection.has_value());
    EXPECT_EQ(projection.error().code, viewport::kNoProjection);
    EXPECT_EQ(projection.error().message, c.message);
  }
}

TEST(ProjectionTest, TargetProjectsToTheViewCentre) {
  for (const camera::Camera& camera : {camera::Camera{}, ParallelCopy(camera::Camera{})}) {
    const viewport::ProjectedPoint projected = MakeProjection(camera).Project(camera.Target());
    ASSERT_TRUE(projected.valid);
    EXPECT_NEAR(projected.screen.x, 480.0f, 1e-3f);
    EXPECT_NEAR(projected.screen.y, 320.0f, 1e-3f);
    // Depth is measured from the eye in both kinds of view, so it equals the default distance of 3
    // in the parallel one as well.
    EXPECT_NEAR(projected.depth, 3.0, 1e-8);
  }
}

TEST(ProjectionTest, ModelUpIsScreenUpAndRightIsRight) {
  // The camera looks along +y with z up, which makes +x the right-hand direction.
  const camera::Camera camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  const Projection projection = MakeProjection(camera);
  const viewport::ProjectedPoint up = projection.Project({0, 0, 1});
  const viewport::ProjectedPoint right = projection.Project({1, 0, 0});
  // Screen y grows downward, so a point above the target has a smaller y than the centre.
  EXPECT_LT(up.screen.y, 320.0f);
  EXPECT_NEAR(up.screen.x, 480.0f, 1e-3f);
  EXPECT_GT(right.screen.x, 480.0f);
  EXPECT_NEAR(right.screen.y, 320.0f, 1e-3f);
}

TEST(ProjectionTest, PointsAtOrBehindAPerspectiveEyeDoNotProject) {
  const camera::Camera camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  // The point is in front of the eye by only 1e-10, too close for the perspective division.
  const Point just_in_front{0, -10 + 1e-10, 0};
  const viewport::ProjectedPoint perspective = MakeProjection(camera).Project(just_in_front);
  EXPECT_FALSE(perspective.valid);
  // The depth is still reported for a point that does not project, so callers must look at valid
  // before they use the screen position.
  EXPECT_NEAR(perspective.depth, 1e-10, 1e-12);
  EXPECT_FALSE(MakeProjection(camera).Project({0, -20, 0}).valid);

  const viewport::ProjectedPoint parallel = MakeProjection(ParallelCopy(camera)).Project(just_in_front);
  // A parallel projection does not divide by depth, so the same point projects normally, here to
  // the centre.
  EXPECT_TRUE(parallel.valid);
  EXPECT_NEAR(parallel.screen.x, 480.0f, 1e-3f);
}

TEST(ProjectionTest, ParallelViewShowsTwiceDistanceTimesTanHalfFovHigh) {
  // Distance 10, field of view 90: the view shows 20 units from top to bottom.
  const camera::Camera camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, false, 90);
  // Half of the 20 units lies above the centre, so z = 10 is on the top border. The y of 50 puts
  // the point at depth 60, which must make no difference in a parallel view.
  const viewport::ProjectedPoint top = MakeProjection(camera).Project({0, 50, 10});
  EXPECT_NEAR(top.screen.y, 0.0f, 1e-3f);
}

TEST(ProjectionTest, CentreRayRunsAlongTheViewDirection) {
  const camera::Camera camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  const auto perspective = MakeProjection(camera).RayThroughPixel({480, 320});
  ASSERT_TRUE(perspective.has_value());
  EXPECT_EQ(perspective->origin, camera.Eye());
  EXPECT_NEAR(perspective->direction.y, 1.0, 1e-12);

  const auto parallel = MakeProjection(ParallelCopy(camera)).RayThroughPixel({480, 320});
  ASSERT_TRUE(parallel.has_value());
  // A parallel ray starts 100000 units behind the eye: the eye is at y = -10, so the origin is at
  // -100010. Distances along such a ray are therefore not depths from the eye.
  EXPECT_NEAR(parallel->origin.y, -100010.0, 1e-6);
  EXPECT_NEAR(parallel->origin.x, 0.0, 1e-9);
  EXPECT_NEAR(parallel->origin.z, 0.0, 1e-9);
  EXPECT_EQ(parallel->direction, (Vector{0, 1, 0}));
}

TEST(ProjectionTest, NonFinitePixelHasNoRay) {
  // An infinite pixel coordinate must give an error and not a ray with non-finite numbers.
  const auto ray = MakeProjection(camera::Camera{}).RayThroughPixel({std::numeric_limits<float>::infinity(), 0});
  ASSERT_FALSE(ray.has_value());
  EXPECT_EQ(ray.error().message, "view projection is invalid");
}

// A point projected and cast back through its pixel lies on the ray, for both projections and off-centre pixels.
TEST(ProjectionTest, ProjectAndRayRoundTrip) {
  // The points lie off the centre on different sides, so a swapped or mirrored axis would show up.
  const Point points[] = {{0.3, 0.2, 0.1}, {-1, 1, 0.5}, {1, -1, -0.5}};
  for (const camera::Camera& camera : {camera::Camera{}, ParallelCopy(camera::Camera{})}) {
    const Projection projection = MakeProjection(camera, {800, 600});
    for (const Point& point : points) {
      SCOPED_TRACE(testing::Message() << camera.IsPerspective() << " " << point.x);
      const viewport::ProjectedPoint projected = projection.Project(point);
      ASSERT_TRUE(projected.valid);
      const auto ray = projection.RayThroughPixel(projected.screen);
      ASSERT_TRUE(ray.has_value());
      const Vector offset = point - ray->origin;
      // Subtracting the part along the ray leaves the perpendicular miss; this works because the
      // direction has unit length.
      const Vector off_ray = offset - cgmath::Dot(offset, ray->direction) * ray->direction;
      // The pixel is rounded to float, so the miss grows with the distance from the ray's origin.
      EXPECT_LT(cgmath::Length(off_ray), 1e-5 * std::max(1.0, projected.depth));
    }
  }
}

TEST(ProjectionTest, PointAtScreenFractionLandsAtThatFractionOnScreen) {
  // The two ends are at different depths, so in perspective the middle of the model segment does
  // not appear in the middle of the screen segment, and plain interpolation in the model would
  // fail for t = 0.5.
  const Point start{-1, 0, 0};
  const Point end{1, 5, 1};
  for (const camera::Camera& camera : {camera::Camera{}, ParallelCopy(camera::Camera{})}) {
    const Projection projection = MakeProjection(camera);
    const cgmath::Point2<float> a = projection.Project(start).screen;
    const cgmath::Point2<float> b = projection.Project(end).screen;
    for (const double t : {0.0, 0.25, 0.5, 1.0}) {
      // The expected position is interpolated on the screen, independently of the depths of the
      // ends; t = 0 and t = 1 must give back the ends themselves.
      const cgmath::Point2<float> expected = a + (b - a) * static_cast<float>(t);
      const cgmath::Point2<float> got = projection.Project(projection.PointAtScreenFraction(start, end, t)).screen;
      EXPECT_NEAR(got.x, expected.x, 1e-2f) << t;
      EXPECT_NEAR(got.y, expected.y, 1e-2f) << t;
    }
  }
}

}  // namespace
