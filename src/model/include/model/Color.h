// An RGBA colour with channels in 0..1, as materials, layers and texts store it.
#pragma once

namespace model {

struct Color {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace model
