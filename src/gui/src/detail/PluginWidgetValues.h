// How the values a plugin sends become what the shared widgets take. A plugin may send any number its JSON holds
// (huge, fractional where a whole number belongs, a range upside down); these turn each into something the widgets
// draw without failing, and leave sensible values as they are.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>

namespace gui::detail {

// Places after the decimal point a plugin may ask for: a double holds no more, and a format asked for thousands of
// places would make texts of that length every frame.
inline constexpr int32_t kMaxPluginDecimals = 15;

struct DoubleRange {
  double minimum = 0;
  double maximum = 1;
};
struct IntegerRange {
  int32_t minimum = 0;
  int32_t maximum = 1;
};

// Halves away from zero, limited to the 32-bit range; not a number gives 0.
int32_t NearestInt32(double value);
int32_t PluginDecimals(int32_t decimals);
// A slider's range from the widget's optional bounds (0 and 1 when absent): finite and within half the type's range,
// which is as far as the slider can measure. The value is clamped into it, not a number becoming the minimum.
DoubleRange SliderRange(std::optional<double> minimum, std::optional<double> maximum);
IntegerRange IntegerSliderRange(std::optional<double> minimum, std::optional<double> maximum);
double ClampInto(double value, DoubleRange range);
// The size an image of `pixels` is drawn at for the widget's width and height (0 for "not given").
ImVec2 PluginImageSize(ImVec2 pixels, float width, float height);
// A canvas shape's radius or stroke width: 0 to 16384 pixels, not a number as 0; the draw list sizes its circles
// from the radius and reads out of its table for a radius that is not finite.
float CanvasMeasure(float value);
// A canvas point's coordinate: within a million pixels of the corner, not a number as 0.
float CanvasCoordinate(float value);
// A progress bar's fraction: 0 to 1, not a number as 0.
float ProgressFraction(double number);

}  // namespace gui::detail
