// Where a box lands on screen under a camera, measured with the viewport's own projection.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "foundation/cgmath/BBox3.h"
#include "viewport/Projection.h"

namespace application::test {

// The extents start inverted, so the first projected corner replaces all four values. A footprint
// that was never filled keeps max below min.
struct ScreenFootprint {
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = std::numeric_limits<float>::infinity();
  float max_x = -std::numeric_limits<float>::infinity();
  float max_y = -std::numeric_limits<float>::infinity();
  cgmath::Point2<float> centre;
  // Every corner projected (in front of a perspective eye).
  bool all_projected = true;
};

inline ScreenFootprint FootprintOf(const camera::Camera& camera, const cgmath::BBox3<double>& box,
                                   cgmath::Size<int32_t> size) {
  const auto projection = viewport::Projection::Create(camera, size);
  EXPECT_TRUE(projection.has_value());
  ScreenFootprint footprint;
  // EXPECT_TRUE reports a missing projection but does not stop the test, so this return keeps the
  // empty result from being dereferenced.
  if (!projection) return footprint;
  for (int corner = 0; corner < 8; ++corner) {
    const viewport::ProjectedPoint point = projection->Project(box.Corner(corner));
    // An invalid corner still widens the extents below, so read them together with this flag.
    footprint.all_projected = footprint.all_projected && point.valid;
    footprint.min_x = std::min(footprint.min_x, point.screen.x);
    footprint.min_y = std::min(footprint.min_y, point.screen.y);
    footprint.max_x = std::max(footprint.max_x, point.screen.x);
    footprint.max_y = std::max(footprint.max_y, point.screen.y);
  }
  // This is the box's middle in space, projected. Under perspective it generally differs from the
  // middle of the screen extents.
  footprint.centre = projection->Project(box.min + (box.max - box.min) * 0.5).screen;
  return footprint;
}

}  // namespace application::test
