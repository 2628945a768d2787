// Colours shared across the program.
#pragma once

#include "model/Color.h"

namespace app {

// The default material's colour, for elements without a material of their own.
inline constexpr model::Color kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr model::Color kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
// A new text style's colour, paired with the size 14.
inline constexpr model::Color kDefaultTextColor{0.12f, 0.12f, 0.12f, 1.0f};

}  // namespace app
