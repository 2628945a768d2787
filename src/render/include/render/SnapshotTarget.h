// The offscreen target a view is rendered into for image files and screenshots, its passes and read-back, and the
// writers that turn its pixels into PNG or JPEG files.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Handles.h"
#include "gfx/Pass.h"

namespace render {

// A multisampled colour and depth image pair, resolved into a single-sample colour image at the end of each pass.
// Formats are the device's environment defaults, so the view's pipelines draw into it unchanged.
class SnapshotTarget {
 public:
  SnapshotTarget() = default;
  SnapshotTarget(const SnapshotTarget&) = delete;
  SnapshotTarget& operator=(const SnapshotTarget&) = delete;
  ~SnapshotTarget();

  // Keeps the current images when the size and sample count are unchanged. Fails with "snapshot dimensions and
  // sample count must be positive" (the target stays as it was) or "failed to create the snapshot render target"
  // (the target is left released).
  [[nodiscard]] std::expected<void, std::string> Create(int32_t width, int32_t height, int32_t sample_count);
  // Safe at any time, also after the device is gone.
  void Release();

  // The caller draws and then ends the pass with gfx::EndPass. Colour attachment 0 is never stored: it reaches the
  // resolved image through the resolve attachment.
  void BeginPass(const gfx::PassAction& action) const;
  // Clears colour to transparent black and depth to 0 (reversed depth).
  void BeginClearedPass() const;

  [[nodiscard]] std::pair<int32_t, int32_t> GetSize() const { return {width_, height_}; }
  // The resolved image as width x height x 4 RGBA bytes, rows from the top. Fails with "snapshot render target is
  // not ready" before a successful Create.
  [[nodiscard]] std::expected<std::vector<uint8_t>, std::string> ReadPixels() const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t sample_count_ = 0;
  gfx::Image msaa_color_image_;
  gfx::Image resolved_color_image_;
  gfx::Image depth_image_;
  gfx::View color_view_;
  gfx::View resolve_view_;
  gfx::View depth_view_;
};

// Both check the folder before reading pixels back and replace the file atomically (see render/ImageFiles.h).
// `unpremultiply` is for snapshots drawn on a transparent background.
[[nodiscard]] std::expected<void, std::string> WriteSnapshotPng(const SnapshotTarget& target,
                                                                const std::filesystem::path& path, bool unpremultiply);
[[nodiscard]] std::expected<void, std::string> WriteSnapshotJpeg(const SnapshotTarget& target,
                                                                 const std::filesystem::path& path, int32_t quality);

}  // namespace render
