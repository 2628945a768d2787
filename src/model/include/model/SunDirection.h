// Where the sun's angles point in model axes.
#pragma once

#include "foundation/cgmath/Point.h"
#include "model/SunSettings.h"

namespace model {

// The unit vector toward the sun of the settings' azimuth and elevation, in model axes: +x east, +y north, +z up.
cgmath::Vector3<double> SunDirection(const SunSettings& sun);

}  // namespace model
