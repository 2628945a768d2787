// The dome geometry and the typed angles of the Sun tool.
#include "tools/SunDome.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "model/SunDirection.h"

namespace tools {
namespace {

constexpr std::string_view kSeparators = " ,;";
constexpr double kLowestDraggedElevation = 2.0;

// The whole text must be one number: "12x", an empty string and a leading space all give none.
// from_chars also reads "inf" and "nan", hence the isfinite test.
std::optional<double> ParseFiniteNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string WholeDegrees(double degrees) {
  std::array<char, 32> digits{};
  const auto written =
      std::to_chars(digits.data(), digits.data() + digits.size(), degrees, std::chars_format::fixed, 0);
  return std::string(digits.data(), written.ptr) + "°";
}

}  // namespace

cgmath::Point3<double> SunPointOnDome(const SunDome& dome, const model::SunSettings& sun) {
  return dome.center + model::SunDirection(sun) * dome.radius;
}

// Solves the ray against the dome's full sphere. As d has unit length, the hits are at -b - s and
// -b + s: with radius 1 and the origin 3 away looking at the centre, b is -3 and disc is 1, giving
// 2 and 4.
model::SunSettings SunSettingsFromRay(const SunDome& dome, const cgmath::Ray<double>& ray,
                                      const model::SunSettings& start, bool far_side) {
  const cgmath::Vector3<double> d = cgmath::Normalized(ray.direction);
  const cgmath::Vector3<double> o = ray.origin - dome.center;
  const double b = cgmath::Dot(o, d);
  const double disc = b * b - (cgmath::Dot(o, o) - dome.radius * dome.radius);
  // Used when the ray misses: its point nearest the centre, or the origin if the dome lies behind.
  // The sun then follows the pointer outside the dome's outline.
  double t = std::max(0.0, -b);
  if (disc >= 0.0) {
    const double s = std::sqrt(disc);
    // The near hit is taken unless the far side is wanted or the near hit is not ahead of the
    // origin, as when the viewer is inside the dome.
    const double hit = !far_side && -b - s > 0.0 ? -b - s : s - b;
    if (hit > 0.0) t = hit;
  }
  model::SunSettings result = model::SunSettingsTowards(ray.origin + d * t - dome.center, start);
  // A drag towards or below the horizon stops at this elevation; typed values are not raised to
  // it.
  result.elevation = std::max(result.elevation, kLowestDraggedElevation);
  return result;
}

std::string FormatSunAngles(const model::SunSettings& sun) {
  return WholeDegrees(sun.azimuth) + ", " + WholeDegrees(sun.elevation);
}

// Azimuth is required and wraps, so "-90" becomes 270. Elevation is optional and keeps the start
// value when absent; outside 0 to 90 it is rejected, not clamped.
std::optional<model::SunSettings> ParseSunAngles(std::string_view text, const model::SunSettings& start) {
  const size_t split = std::min(text.find_first_of(kSeparators), text.size());
  const std::optional<double> typed_azimuth = ParseFiniteNumber(text.substr(0, split));
  if (!typed_azimuth) return std::nullopt;
  model::SunSettings result = start;
  double azimuth = std::fmod(*typed_azimuth, 360.0);
  if (azimuth < 0.0) azimuth += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which is turned into 0 to keep the
  // range half open.
  result.azimuth = azimuth < 360.0 ? azimuth : 0.0;
  std::string_view rest = text.substr(split);
  rest.remove_prefix(std::min(rest.find_first_not_of(kSeparators), rest.size()));
  if (rest.empty()) return result;
  // Only trailing spaces are trimmed, so "135, 40 " is accepted and "135, 40," is not. The rest
  // begins with a non-separator here, so the search finds a character.
  rest.remove_suffix(rest.size() - (rest.find_last_not_of(' ') + 1));
  const std::optional<double> elevation = ParseFiniteNumber(rest);
  if (!elevation || *elevation < 0.0 || *elevation > 90.0) return std::nullopt;
  result.elevation = *elevation;
  return result;
}

}  // namespace tools
