// Where the logo's parts go: the mark, then the wordmark's letters set a little tighter than their font spaces them,
// with a dot over the last letter.
#pragma once

#include <imgui.h>

#include <vector>

namespace gui::detail {

// The logo is designed 902.56 units wide and 4.873671 times as wide as it is tall.
inline constexpr float kLogoDesignWidth = 902.56f;
inline constexpr float kLogoAspect = 4.873671f;
// Where the logo's parts go for a width in pixels: the mark, each letter's pen with the letters' top and size, and
// the dot over the last letter.
struct LogoLayout {
  struct Letter {
    char letter = 0;
    float pen = 0.0f;
  };
  ImVec2 mark_position;
  float mark_scale = 0.0f;
  float letter_size = 0.0f;
  float baseline = 0.0f;
  float letter_top = 0.0f;
  std::vector<Letter> letters;
  ImVec2 dot_min;
  ImVec2 dot_max;
  float dot_rounding = 0.0f;
};
LogoLayout LayOutLogo(const ImFont& font, ImVec2 position, float width);

}  // namespace gui::detail
