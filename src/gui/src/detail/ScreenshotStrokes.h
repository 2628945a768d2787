// The marks a user draws on the feedback screenshot: the stroke record, the segments both the preview and the
// painter draw (so what is seen is what is sent), painting them into the RGBA image and its PNG encoding.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "foundation/image/ImageBitmap.h"

namespace gui {

enum class StrokeKind : int32_t { kPen = 0, kArrow = 1, kBox = 2 };

struct FeedbackStroke {
  StrokeKind kind = StrokeKind::kPen;
  // Packed 0xAABBGGRR: bytes R, G, B, A in memory.
  uint32_t color = 0;
  // Line thickness in screenshot pixels.
  float width = 1.0f;
  // Screenshot pixels from the top-left corner, y down; may lie outside the image.
  std::vector<cgmath::Point2<float>> points;
};

using StrokeSegment = std::pair<cgmath::Point2<float>, cgmath::Point2<float>>;

struct StrokeTool {
  std::string_view label;
  StrokeKind kind;
};
inline constexpr std::array<StrokeTool, 3> kStrokeTools{
    {{"Pen", StrokeKind::kPen}, {"Arrow", StrokeKind::kArrow}, {"Box", StrokeKind::kBox}}};

struct StrokeColor {
  std::string_view label;
  uint32_t packed;
};
inline constexpr std::array<StrokeColor, 4> kStrokeColors{
    {{"Red", 0xFF4D4DFFu}, {"Yellow", 0xFF33C2FFu}, {"Green", 0xFF68C940u}, {"Blue", 0xFFFFA34Du}}};

[[nodiscard]] std::vector<StrokeSegment> StrokeSegments(const FeedbackStroke& stroke);

// Anti-aliased capsules around each segment; a malformed image is left alone.
void PaintStrokes(image::ImageBitmap& image, std::span<const FeedbackStroke> strokes);

// "the screenshot has no pixels" for an empty or inconsistent image.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> EncodeScreenshotPng(const image::ImageBitmap& image);

}  // namespace gui
