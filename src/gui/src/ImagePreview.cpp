// Image previews: decoding bytes into a small RGBA preview, uploading it, and drawing it into a square.
#include "gui/ImagePreview.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "foundation/image/ImagePixels.h"
#include "gui/theme/Theme.h"

namespace gui {

// Keeps the source's own dimensions beside the reduced pixels, so the original size can still be
// told once the full bitmap is gone.
std::expected<DecodedPreview, image::DecodeError> DecodePreview(std::span<const uint8_t> bytes) {
  // The full bitmap and its reduced copy exist at the same time. If memory runs out in either
  // step, the caller gets kTooLarge instead of an exception.
  try {
    std::expected<image::ImageBitmap, image::DecodeError> decoded = image::DecodeRgba8(bytes);
    if (!decoded) return std::unexpected(decoded.error());
    image::ImageBitmap small = image::DownscaleToFit(*decoded, kPreviewSide);
    return DecodedPreview{decoded->width, decoded->height, small.width, small.height, std::move(small.pixels)};
  } catch (const std::bad_alloc&) {
    return std::unexpected(image::DecodeError::kTooLarge);
  }
}

std::string DescribeDecodeError(image::DecodeError error) {
  switch (error) {
    case image::DecodeError::kUndecodable:
      return "Choose a PNG, JPEG or BMP image.";
    case image::DecodeError::kTooLarge:
      return fmt::format("Images can be at most {} \xC3\x97 {} pixels.", image::kMaxDecodeSide, image::kMaxDecodeSide);
    case image::DecodeError::kDecodeFailed:
      return "The image could not be read; the file may be damaged.";
  }
  // Reached only for a value outside the cases above; leaving out a default lets a compiler warn
  // when an enumerator is added.
  return "The image could not be read.";
}

// With no uploader, or when the upload fails, the preview keeps its dimensions but has no texture,
// and DrawImagePreview shows an empty square.
ImagePreview UploadPreview(TextureUploader* uploader, const DecodedPreview& decoded) {
  ImagePreview preview{decoded.source_width, decoded.source_height, decoded.width, decoded.height, std::nullopt};
  if (uploader != nullptr) preview.texture = uploader->Upload({decoded.width, decoded.height, decoded.pixels});
  return preview;
}

void ReleasePreview(TextureUploader* uploader, ImagePreview& preview) {
  if (preview.texture && uploader != nullptr) uploader->Release(*preview.texture);
  // Forgetting the handle makes a second call harmless, as the texture is not released twice.
  preview.texture.reset();
}

void DrawImagePreview(ImDrawList& draw_list, const ImagePreview* preview, const ImVec2& top_left, float side,
                      uint32_t tint) {
  const ImVec2 bottom_right{top_left.x + side, top_left.y + side};
  draw_list.AddRectFilled(top_left, bottom_right, theme::GetColorU32(theme::Role::kControl));
  // A missing preview or texture still gets the background and border, so the layout does not
  // shift. The size checks also keep the division below from dividing by zero.
  if (preview != nullptr && preview->texture && preview->width > 0 && preview->height > 0) {
    // The longer side fills the square and the shorter is centred: 200 by 100 in a side of 50
    // gives scale 0.25, a 50 by 25 image, and a corner 12.5 below the top.
    const float scale = side / static_cast<float>(std::max(preview->width, preview->height));
    const float width = scale * static_cast<float>(preview->width);
    const float height = scale * static_cast<float>(preview->height);
    const ImVec2 corner{top_left.x + 0.5f * (side - width), top_left.y + 0.5f * (side - height)};
    draw_list.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(*preview->texture)), corner,
                       {corner.x + width, corner.y + height}, {0, 0}, {1, 1}, tint);
  }
  // Drawn last, so the border lies over the image's edges.
  draw_list.AddRect(top_left, bottom_right, theme::GetColorU32(theme::Role::kBorderQuiet));
}

}  // namespace gui
