// Comparisons shared by the texture placement tests.
#pragma once

#include <gtest/gtest.h>

#include "foundation/cgmath/Point.h"
#include "model/TexturePlacement.h"

namespace model::test {

// Compares placements and texture positions number by number; placements that differ only by a
// common factor do not match.
inline void ExpectPlacement(const UvTransform& actual, const UvTransform& expected, double tolerance) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
}

// The tolerance bounds u and v separately, not the distance between the positions.
inline void ExpectNearUv(const cgmath::Point2<double>& actual, const cgmath::Point2<double>& expected,
                         double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace model::test
