// How interface code turns an RGBA bitmap into a texture Dear ImGui can draw, and gives it back.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/image/ImageBitmap.h"

namespace gui {

// The value Dear ImGui keeps in its draw commands.
using TextureId = uint64_t;

class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  // Empty when no texture could be made.
  [[nodiscard]] virtual std::optional<TextureId> Upload(const image::ImageBitmap& bitmap) = 0;
  // An id the uploader does not know is ignored.
  virtual void Release(TextureId texture) = 0;
};

}  // namespace gui
