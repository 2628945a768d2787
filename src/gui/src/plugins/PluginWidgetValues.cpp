// Bringing the numbers a plugin sends into ranges the shared widgets draw without failing.
#include "detail/PluginWidgetValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui::detail {
namespace {

// The slider measures its range as max - min in the value's own type.
constexpr double kDoubleLimit = std::numeric_limits<double>::max() / 2;
// With both bounds at their limits the difference is 1073741823 - (-1073741823) = 2147483646,
// which still fits in an int32_t.
constexpr int32_t kIntegerLimit = std::numeric_limits<int32_t>::max() / 2;

// A missing, NaN or infinite bound takes the fallback, so an infinite slider maximum becomes 1.
double FiniteOr(std::optional<double> value, double fallback) {
  return value && std::isfinite(*value) ? std::clamp(*value, -kDoubleLimit, kDoubleLimit) : fallback;
}

}  // namespace

int32_t NearestInt32(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // Clamped while still a double, because converting one outside the int32_t range is undefined.
  // 2.5 gives 3, -2.5 gives -3 and 1e12 gives 2147483647.
  return static_cast<int32_t>(std::clamp(rounded, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

int32_t PluginDecimals(int32_t decimals) {
  return std::clamp(decimals, 0, kMaxPluginDecimals);
}

DoubleRange SliderRange(std::optional<double> minimum, std::optional<double> maximum) {
  return {.minimum = FiniteOr(minimum, 0), .maximum = FiniteOr(maximum, 1)};
}

IntegerRange IntegerSliderRange(std::optional<double> minimum, std::optional<double> maximum) {
  const auto bound = [](std::optional<double> value, int32_t fallback) {
    return value ? std::clamp(NearestInt32(*value), -kIntegerLimit, kIntegerLimit) : fallback;
  };
  return {.minimum = bound(minimum, 0), .maximum = bound(maximum, 1)};
}

double ClampInto(double value, DoubleRange range) {
  // Gives the bound named minimum, even when the range is reversed and that is the larger one.
  if (std::isnan(value)) return range.minimum;
  // Ordered first because std::clamp needs low <= high, and a plugin's range may be reversed.
  const auto [low, high] = std::minmax(range.minimum, range.maximum);
  return std::clamp(value, low, high);
}

// A side of zero or less follows from the other by the image's proportions: 200 by 100 pixels with
// a width of 50 gives 50 by 25. Two positive sides are used as they are, even if that stretches
// the image.
ImVec2 PluginImageSize(ImVec2 pixels, float width, float height) {
  if (width <= 0 && height <= 0) return pixels;
  if (width <= 0) return {height * pixels.x / pixels.y, height};
  if (height <= 0) return {width, width * pixels.y / pixels.x};
  return {width, height};
}

float CanvasMeasure(float value) {
  return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 16384.0f);
}

float CanvasCoordinate(float value) {
  return std::isnan(value) ? 0.0f : std::clamp(value, -1e6f, 1e6f);
}

float ProgressFraction(double number) {
  // Tested apart because std::clamp returns NaN unchanged.
  if (std::isnan(number)) return 0;
  return static_cast<float>(std::clamp(number, 0.0, 1.0));
}

}  // namespace gui::detail
