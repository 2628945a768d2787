// The compass dome the Sun tool draws over the model, and the sun settings a pointer ray or typed text gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Ray.h"
#include "model/SunSettings.h"

namespace tools {

struct SunDome {
  cgmath::Point3<double> center{};
  double radius = 0.0;
  bool valid = false;
};

// Where the sun of `sun` stands on the dome.
cgmath::Point3<double> SunPointOnDome(const SunDome& dome, const model::SunSettings& sun);
// The settings pointing at where `ray` meets the dome (its near or far side), or at the ray's point nearest the
// centre when it misses; the sun never drops below 2 degrees so that it stays grabbable.
model::SunSettings SunSettingsFromRay(const SunDome& dome, const cgmath::Ray<double>& ray,
                                      const model::SunSettings& start, bool far_side);
// The angles as the tool shows them: "215°, 40°".
std::string FormatSunAngles(const model::SunSettings& sun);
// "azimuth" or "azimuth, elevation" in degrees (separated by spaces, "," or ";"); empty when the text is invalid.
std::optional<model::SunSettings> ParseSunAngles(std::string_view text, const model::SunSettings& start);

}  // namespace tools
