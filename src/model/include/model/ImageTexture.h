// A material's repeating image: the encoded file bytes and the size of one repeat in metres.
#pragma once

#include <cstdint>
#include <vector>

namespace model {

struct ImageTexture {
  std::vector<uint8_t> image;  // encoded as given, never decoded by the model
  double width = 0.0;
  double height = 0.0;
  friend bool operator==(const ImageTexture&, const ImageTexture&) = default;
};

}  // namespace model
