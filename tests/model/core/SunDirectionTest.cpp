// Tests of the direction toward the sun for its compass bearing and height.
#include <gtest/gtest.h>

#include <cmath>

#include "model/SunDirection.h"

namespace model {
namespace {

// Each row sets only the bearing and height on default settings. The rows fix the frame: x points
// east, y north and z up, and the bearing runs clockwise from north in degrees, so 90 gives (1, 0,
// 0).
TEST(SunDirectionTest, PointsAlongTheBearingAndHeight) {
  // Sine and cosine of 45 degrees, so the sun in the south at 45 degrees gives y = -half and z =
  // half.
  const double half = std::sqrt(0.5);
  struct Row {
    const char* name;
    double azimuth;
    double elevation;
    cgmath::Vector3<double> expected;
  };
  const Row rows[] = {
      {"north on the horizon", 0, 0, {0, 1, 0}},
      {"east on the horizon", 90, 0, {1, 0, 0}},
      {"south on the horizon", 180, 0, {0, -1, 0}},
      {"west on the horizon", 270, 0, {-1, 0, 0}},
      {"zenith", 123, 90, {0, 0, 1}},
      {"north-east", 45, 0, {half, half, 0}},
      {"south, half way up", 180, 45, {0, -half, half}},
      {"east, 30 degrees up", 90, 30, {std::sqrt(0.75), 0, 0.5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SunSettings sun;
    sun.azimuth = row.azimuth;
    sun.elevation = row.elevation;
    const cgmath::Vector3<double> direction = SunDirection(sun);
    EXPECT_NEAR(direction.x, row.expected.x, 1e-14);
    EXPECT_NEAR(direction.y, row.expected.y, 1e-14);
    EXPECT_NEAR(direction.z, row.expected.z, 1e-14);
    // The direction must have unit length at any height, not just on the horizon.
    EXPECT_NEAR(cgmath::Length(direction), 1, 1e-14);
  }
}

}  // namespace
}  // namespace model
