// A texture uploader that keeps what it was given: every uploaded bitmap and every released id. An empty bitmap
// or a failure asked for in advance gives no texture.
#pragma once

#include <optional>
#include <vector>

#include "gui/TextureUploader.h"

namespace gui::testing {

struct RecordingUploader final : TextureUploader {
  std::optional<TextureId> Upload(const image::ImageBitmap& bitmap) override {
    if (bitmap.width <= 0) return std::nullopt;
    uploads.push_back(bitmap);
    if (fail_next) {
      fail_next = false;
      return std::nullopt;
    }
    return next++;
  }
  void Release(TextureId texture) override { released.push_back(texture); }
  // Textures given out and not given back.
  [[nodiscard]] int Live() const { return static_cast<int>(next - 1) - static_cast<int>(released.size()); }

  std::vector<image::ImageBitmap> uploads;
  std::vector<TextureId> released;
  TextureId next = 1;
  bool fail_next = false;
};

}  // namespace gui::testing
