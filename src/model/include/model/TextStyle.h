// How a text label is drawn: font, size in pixels and colour.
#pragma once

#include <string>

#include "model/Color.h"

namespace model {

struct TextStyle {
  std::string font;
  double size = 14.0;
  Color color;

  // A finite size of 4 to 400 pixels, red, green and blue in 0 to 1, and an opaque alpha of exactly 1.
  [[nodiscard]] bool IsValid() const;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

}  // namespace model
