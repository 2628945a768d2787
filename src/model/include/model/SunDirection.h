// Where the sun's angles point in model axes.
#pragma once

#include "foundation/cgmath/Point.h"
#include "model/SunSettings.h"

namespace model {

// The unit vector toward the sun of the settings' azimuth and elevation, in model axes: +x east, +y north, +z up.
cgmath::Vector3<double> SunDirection(const SunSettings& sun);
// A copy whose angles point along `direction`, the elevation clamped to 0..90. A vertical direction keeps the
// azimuth; a zero or non-finite one changes nothing.
SunSettings SunSettingsTowards(const cgmath::Vector3<double>& direction, const SunSettings& sun);

}  // namespace model
