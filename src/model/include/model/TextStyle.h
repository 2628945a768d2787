// How a text label is drawn: font, size in pixels and colour.
#pragma once

#include <string>

#include "model/Color.h"

namespace model {

struct TextStyle {
  std::string font;
  double size = 14.0;
  Color color;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

}  // namespace model
