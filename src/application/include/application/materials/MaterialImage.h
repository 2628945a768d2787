// A material's image as the interface previews it: the encoded file bytes, shared with the model rather than copied.
// A material given another image gives another handle, so a changed handle tells that a preview is out of date.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/ImageTexture.h"

namespace application {

using MaterialImage = std::shared_ptr<const std::vector<uint8_t>>;

// The texture's bytes, keeping the texture alive; null for none.
[[nodiscard]] inline MaterialImage ImageOf(const std::shared_ptr<const model::ImageTexture>& texture) {
  return texture == nullptr ? nullptr : MaterialImage(texture, &texture->image);
}

}  // namespace application
