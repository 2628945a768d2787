// Transparency test and box-filter downscale of RGBA images.
#include "foundation/image/ImagePixels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace image {
namespace {

// The half-open source range [begin, end) that output position `index` of `out_count` covers, at least one wide.
struct Span {
  int64_t begin;
  int64_t end;
};

Span SourceSpan(int64_t in_count, int64_t out_count, int64_t index) {
  const int64_t begin = in_count * index / out_count;
  return {begin, std::max(in_count * (index + 1) / out_count, begin + 1)};
}

// Sampling every count/8-th position keeps a box to at most 15 samples per axis.
int64_t SampleStep(const Span& span) {
  return std::max<int64_t>((span.end - span.begin) / 8, 1);
}

int32_t ScaledSide(int32_t side, double scale) {
  const double scaled = std::round(static_cast<double>(side) * scale);  // halves away from zero
  return std::max(static_cast<int32_t>(scaled), 1);
}

}  // namespace

bool HasTransparency(const ImageBitmap& bitmap) {
  const size_t complete = bitmap.pixels.size() / 4 * 4;
  for (size_t i = 3; i < complete; i += 4) {
    if (bitmap.pixels[i] != 255) return true;
  }
  return false;
}

ImageBitmap DownscaleToFit(const ImageBitmap& bitmap, int32_t largest_side) {
  largest_side = std::max(largest_side, 1);
  if (bitmap.width <= largest_side && bitmap.height <= largest_side) return bitmap;
  // Bitmaps also arrive from scripts and plugins: never read past a buffer shorter than its declared size.
  if (bitmap.width < 1 || bitmap.height < 1 ||
      bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4) {
    return {};
  }

  const double scale = static_cast<double>(largest_side) / static_cast<double>(std::max(bitmap.width, bitmap.height));
  ImageBitmap result;
  result.width = ScaledSide(bitmap.width, scale);
  result.height = ScaledSide(bitmap.height, scale);
  result.pixels.resize(static_cast<size_t>(result.width) * static_cast<size_t>(result.height) * 4);

  const auto source_row = static_cast<size_t>(bitmap.width) * 4;
  uint8_t* out = result.pixels.data();
  for (int32_t y = 0; y < result.height; ++y) {
    const Span rows = SourceSpan(bitmap.height, result.height, y);
    const int64_t row_step = SampleStep(rows);
    for (int32_t x = 0; x < result.width; ++x) {
      const Span columns = SourceSpan(bitmap.width, result.width, x);
      const int64_t column_step = SampleStep(columns);
      std::array<uint64_t, 4> sums{};
      uint64_t samples = 0;
      for (int64_t sy = rows.begin; sy < rows.end; sy += row_step) {
        const uint8_t* row = bitmap.pixels.data() + static_cast<size_t>(sy) * source_row;
        for (int64_t sx = columns.begin; sx < columns.end; sx += column_step) {
          const uint8_t* pixel = row + static_cast<size_t>(sx) * 4;
          for (size_t c = 0; c < 4; ++c) sums[c] += pixel[c];
          ++samples;
        }
      }
      for (size_t c = 0; c < 4; ++c) *out++ = static_cast<uint8_t>((sums[c] + samples / 2) / samples);
    }
  }
  return result;
}

}  // namespace image
