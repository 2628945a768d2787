// Small previews of images for the interface: the decode job that turns encoded bytes into an RGBA preview of at
// most 256 pixels a side (run on a background task), the preview as drawn, the user's wording of decode errors,
// and the drawing of a preview into a square.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/image/ImageDecode.h"
#include "gui/TextureUploader.h"

struct ImDrawList;
struct ImVec2;

namespace gui {

inline constexpr int32_t kPreviewSide = 256;

struct DecodedPreview {
  int32_t source_width = 0;
  int32_t source_height = 0;
  int32_t width = 0;
  int32_t height = 0;
  // RGBA8, rows top to bottom.
  std::vector<uint8_t> pixels;
};

struct ImagePreview {
  int32_t source_width = 0;
  int32_t source_height = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Empty without an uploader or when the upload failed.
  std::optional<TextureId> texture;
};

// Runs on a background thread. Running out of memory is reported as too large.
[[nodiscard]] std::expected<DecodedPreview, image::DecodeError> DecodePreview(std::span<const uint8_t> bytes);
[[nodiscard]] std::string DescribeDecodeError(image::DecodeError error);

// The sizes, and a texture of the pixels when there is an uploader.
[[nodiscard]] ImagePreview UploadPreview(TextureUploader* uploader, const DecodedPreview& decoded);
// Gives the preview's texture back; the preview keeps its sizes.
void ReleasePreview(TextureUploader* uploader, ImagePreview& preview);

// A square of `side` pixels: the control colour, the preview scaled into it and centred (tinted), and an outline.
void DrawImagePreview(ImDrawList& draw_list, const ImagePreview* preview, const ImVec2& top_left, float side,
                      uint32_t tint);

}  // namespace gui
