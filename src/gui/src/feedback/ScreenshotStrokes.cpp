// The marks drawn on the feedback screenshot: their segments, painting them in and the PNG encoding.
#include "detail/ScreenshotStrokes.h"

#include <algorithm>
#include <cmath>

#include "foundation/image/PngEncode.h"

namespace gui {
namespace {

using Point = cgmath::Point2<float>;

// Turns feedback strokes into line segments, blends them into an image and encodes that image as
// PNG. For each stroke, PaintStrokes takes its segments, lets Cover gather how strongly each pixel
// is covered, and only then blends the stroke's colour in once. Strokes are painted in span order,
// so later ones lie over earlier ones. Painting and encoding both check beforehand that the buffer
// holds exactly four bytes per pixel, on which the pixel indexing relies.
bool HasPixels(const image::ImageBitmap& image) {
  return image.width >= 1 && image.height >= 1 &&
         image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

// The pixel range [first, last) a segment widened by the radius can touch, clamped to [0, limit].
std::pair<int32_t, int32_t> PixelRange(float a, float b, float radius, int32_t limit) {
  // Clamps as float before the cast, since converting a float beyond the int32_t range is
  // undefined. With ends 2 and 5, radius 1.5 and limit 100 the range is floor(0.5) = 0 to
  // ceil(6.5) = 7.
  const auto clamp = [limit](float value) {
    return static_cast<int32_t>(std::clamp(value, 0.0f, static_cast<float>(limit)));
  };
  return {clamp(std::floor(std::min(a, b) - radius)), clamp(std::ceil(std::max(a, b) + radius))};
}

void Cover(std::vector<float>& coverage, int32_t width, int32_t height, const StrokeSegment& segment, float radius) {
  const auto [a, b] = segment;
  const auto [x0, x1] = PixelRange(a.x, b.x, radius, width);
  const auto [y0, y1] = PixelRange(a.y, b.y, radius, height);
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float length_squared = dx * dx + dy * dy;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      const float py = static_cast<float>(y) + 0.5f;
      // The nearest point of the segment to the pixel's centre, as a share of its length. A
      // zero-length segment would divide by zero, so it counts as the point a and paints a dot.
      const float t =
          length_squared == 0.0f ? 0.0f : std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length_squared, 0.0f, 1.0f);
      const float distance = std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
      float& cell = coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      // Taking the maximum keeps joints and crossings within one stroke from becoming darker. The
      // edge fades over one pixel: with radius 2.5, distance 1.5 gives 1, 2.0 gives 0.5 and 2.5
      // gives 0.
      cell = std::max(cell, std::clamp(radius - distance, 0.0f, 1.0f));
    }
  }
}

uint8_t Blend(uint8_t old, float target, float mix) {
  return static_cast<uint8_t>(std::lround(static_cast<float>(old) * (1.0f - mix) + target * mix));
}

}  // namespace

std::vector<StrokeSegment> StrokeSegments(const FeedbackStroke& stroke) {
  const std::vector<Point>& points = stroke.points;
  std::vector<StrokeSegment> segments;
  if (points.empty()) return segments;
  const Point a = points.front();
  const Point b = points.back();
  switch (stroke.kind) {
    case StrokeKind::kPen:
      // A lone point has no neighbour to join, so it becomes a zero-length segment.
      if (points.size() == 1) return {{a, a}};
      for (size_t i = 1; i < points.size(); ++i) segments.emplace_back(points[i - 1], points[i]);
      break;
    case StrokeKind::kArrow: {
      segments.emplace_back(a, b);
      const float length = std::hypot(b.x - a.x, b.y - a.y);
      // Without length there is no direction for a head; the zero-length shaft remains.
      if (length <= 0.0f) break;
      const float angle = std::atan2(b.y - a.y, b.x - a.x);
      // The head is capped at half the shaft so that short arrows keep their shape: at width 4,
      // length 20 gives 10 and length 100 gives 16.
      const float head = std::min(0.5f * length, 4.0f * stroke.width);
      for (const float side : {1.0f, -1.0f}) {
        segments.emplace_back(
            b, Point{b.x - head * std::cos(angle + 0.5f * side), b.y - head * std::sin(angle + 0.5f * side)});
      }
      break;
    }
    case StrokeKind::kBox: {
      const Point c1{b.x, a.y};
      const Point c3{a.x, b.y};
      segments = {{a, c1}, {c1, b}, {b, c3}, {c3, a}};
      break;
    }
  }
  return segments;
}

void PaintStrokes(image::ImageBitmap& image, std::span<const FeedbackStroke> strokes) {
  if (!HasPixels(image)) return;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  std::vector<float> coverage;
  for (const FeedbackStroke& stroke : strokes) {
    const std::vector<StrokeSegment> segments = StrokeSegments(stroke);
    if (segments.empty()) continue;
    // Coverage belongs to one stroke, so it is reset here while its allocation is reused.
    coverage.assign(count, 0.0f);
    // The extra half pixel puts coverage 0.5 exactly at half the stroke's width from its centre
    // line.
    const float radius = stroke.width / 2.0f + 0.5f;
    for (const StrokeSegment& segment : segments) Cover(coverage, image.width, image.height, segment, radius);
    // The lowest byte goes to the first channel. The fourth channel aims at 255, so a mark makes
    // transparent pixels more opaque; the stroke's own alpha only scales the mix.
    const std::array<float, 4> color{static_cast<float>(stroke.color & 0xFFu),
                                     static_cast<float>((stroke.color >> 8) & 0xFFu),
                                     static_cast<float>((stroke.color >> 16) & 0xFFu), 255.0f};
    const float alpha = static_cast<float>(stroke.color >> 24) / 255.0f;
    for (size_t pixel = 0; pixel < count; ++pixel) {
      const float mix = alpha * coverage[pixel];
      if (mix <= 0.0f) continue;
      uint8_t* bytes = &image.pixels[pixel * 4];
      for (size_t channel = 0; channel < 4; ++channel) bytes[channel] = Blend(bytes[channel], color[channel], mix);
    }
  }
}

std::expected<std::vector<uint8_t>, std::string> EncodeScreenshotPng(const image::ImageBitmap& image) {
  if (!HasPixels(image)) return std::unexpected("the screenshot has no pixels");
  auto png = image::EncodePng(image);
  if (!png) return std::unexpected("could not encode the screenshot as PNG");
  return png;
}

}  // namespace gui
