// Whether a colour's channels are all in range, for materials, paint and layers.
#include "application/edits/ColorCheck.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace application {

bool IsValidColor(const model::Color& color) {
  const std::array channels{color.red, color.green, color.blue, color.alpha};
  return std::ranges::all_of(
      channels, [](float channel) { return std::isfinite(channel) && channel >= 0.0f && channel <= 1.0f; });
}

}  // namespace application
