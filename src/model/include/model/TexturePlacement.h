// Texture placement values: the stored 3x3 placement, texture pins and the size of one texture repeat.
#pragma once

#include <array>

#include "foundation/cgmath/Point.h"

namespace model {

// A projective placement m0..m8, row-major, in inches: the texture position (u, v, 1) times the matrix gives
// (x, y, w), and (x / w, y / w) is the position along the face's default texture axes.
using UvTransform = std::array<double, 9>;

// A point of a face and the texture coordinates it must show.
struct TexturePin {
  cgmath::Point3<double> point;  // in the face's own context, metres
  cgmath::Point2<double> uv;     // texture coordinates, metres along the texture
};

// One repeat of a texture image, in metres; (1, 1) when there is no image.
struct TextureSize {
  double width = 1.0;
  double height = 1.0;
  friend bool operator==(const TextureSize&, const TextureSize&) = default;
};

}  // namespace model
