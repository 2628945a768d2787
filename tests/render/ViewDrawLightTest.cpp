// The light of a drawn frame: the sun with its colour by elevation, or the headlight that follows the viewer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "detail/ViewDrawLight.h"

namespace {

using render::FrameLight;
using render::detail::MakeFrameLight;

render::ViewConstants LightView(const cgmath::Point3<double>& eye, const std::array<float, 3>& up) {
  render::ViewConstants view;
  view.eye = eye;
  view.target = {0, 0, 0};
  view.up = up;
  return view;
}

void ExpectLightVector(const std::array<float, 3>& actual, const std::array<float, 3>& expected) {
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "component " << i;
}

TEST(ViewDrawLightTest, SunColourDimsAndWarmsTowardTheHorizon) {
  struct Case {
    std::string name;
    cgmath::Vector3<double> sun;
    std::array<float, 3> color;
  };
  const float low = 3.2f * std::sqrt(0.05f);
  const float mid = 3.2f * std::sqrt(0.5f);
  const std::vector<Case> cases{
      {"overhead", {0, 0, 1}, {3.2f, 3.2f * 0.96f, 3.2f * 0.9f}},
      // Not normalised again: the elevation is clamped to 1.
      {"overhead, twice as long", {0, 0, 2}, {3.2f, 3.2f * 0.96f, 3.2f * 0.9f}},
      {"halfway up", {0.5, 0, 0.5}, {mid, mid * 0.9f, mid * 0.76f}},
      {"on the horizon", {1, 0, 0}, {low, low * 0.84f, low * 0.62f}},
      {"below the horizon", {0, 1, -0.5}, {low, low * 0.84f, low * 0.62f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing::FrameSnapshot frame;
    frame.sun = true;
    frame.sun_direction = c.sun;
    const FrameLight light = MakeFrameLight(frame, LightView({0, -10, 0}, {0, 0, 1}));
    ExpectLightVector(light.direction,
                      {static_cast<float>(c.sun.x), static_cast<float>(c.sun.y), static_cast<float>(c.sun.z)});
    ExpectLightVector(light.color, c.color);
    ExpectLightVector(light.sky_zenith, {0.2f, 0.36f, 0.7f});
    ExpectLightVector(light.sky_horizon, {0.62f, 0.72f, 0.82f});
    ExpectLightVector(light.ground, {0.2f, 0.19f, 0.18f});
    EXPECT_EQ(light.exposure, 1.0f);
    EXPECT_TRUE(light.sun);
  }
}

TEST(ViewDrawLightTest, HeadlightComesFromTheViewerRaisedAndToTheLeft) {
  drawing::FrameSnapshot frame;
  frame.sun = false;
  frame.sun_direction = {0, 0, 1};  // ignored without the sun
  // Looking along +y from y = -10 with z up: back is -y, the viewer's right is +x.
  const float n = std::sqrt(0.01f + 1.0f + 0.16f);
  const FrameLight light = MakeFrameLight(frame, LightView({0, -10, 0}, {0, 0, 1}));
  ExpectLightVector(light.direction, {-0.1f / n, -1.0f / n, 0.4f / n});
  ExpectLightVector(light.color, {2.4f, 2.4f, 2.4f});
  ExpectLightVector(light.sky_zenith, {0.62f, 0.63f, 0.65f});
  ExpectLightVector(light.sky_horizon, {0.52f, 0.53f, 0.55f});
  ExpectLightVector(light.ground, {0.14f, 0.14f, 0.14f});
  EXPECT_EQ(light.exposure, 1.0f);
  EXPECT_FALSE(light.sun);

  // It turns with the camera: looking down from above with y up, raised means toward +y.
  const FrameLight above = MakeFrameLight(frame, LightView({0, 0, 10}, {0, 1, 0}));
  ExpectLightVector(above.direction, {-0.1f / n, 0.4f / n, 1.0f / n});
}

}  // namespace
