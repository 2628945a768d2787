// Tests of the transparency test and the box-filter downscale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/ImagePixels.h"

namespace image {
namespace {

using Bytes = std::vector<uint8_t>;

ImageBitmap Solid(int32_t width, int32_t height, uint8_t value) {
  return {width, height, Bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, value)};
}

// A one-row image whose pixels alternate between `even` and `odd` in every channel.
ImageBitmap Stripes(int32_t width, uint8_t even, uint8_t odd) {
  ImageBitmap bitmap = Solid(width, 1, 0);
  for (int32_t x = 0; x < width; ++x) {
    for (int c = 0; c < 4; ++c) bitmap.pixels[static_cast<size_t>(x) * 4 + c] = x % 2 == 0 ? even : odd;
  }
  return bitmap;
}

TEST(ImagePixels, HasTransparencyLooksAtCompletePixelsOnly) {
  const struct {
    const char* name;
    Bytes pixels;
    bool transparent;
  } cases[] = {
      {"no pixels", {}, false},
      {"short of one pixel", {0, 0, 0}, false},
      {"opaque", {1, 2, 3, 255, 4, 5, 6, 255}, false},
      {"last pixel slightly transparent", {1, 2, 3, 255, 4, 5, 6, 254}, true},
      {"first pixel clear", {1, 2, 3, 0, 4, 5, 6, 255}, true},
      {"partial pixel at the end ignored", {1, 2, 3, 255, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasTransparency({2, 1, c.pixels}), c.transparent);
  }
}

TEST(ImagePixels, DownscaleKeepsTheAspectWithinTheLimit) {
  const struct {
    int32_t width, height, largest, out_width, out_height;
  } cases[] = {
      {1000, 10, 256, 256, 3},   {10, 1000, 256, 3, 256},   {10000, 1, 256, 256, 1},  // the short side would round to 0
      {300, 300, 256, 256, 256}, {257, 100, 256, 256, 100},                           // 99.6 rounds up
      {600, 300, 200, 200, 100}, {5, 3, 0, 1, 1},  // a limit below one pixel counts as one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.largest));
    const auto scaled = DownscaleToFit(Solid(c.width, c.height, 9), c.largest);
    EXPECT_EQ(scaled.width, c.out_width);
    EXPECT_EQ(scaled.height, c.out_height);
    EXPECT_EQ(scaled.pixels, Bytes(static_cast<size_t>(c.out_width) * static_cast<size_t>(c.out_height) * 4, 9));
  }
}

TEST(ImagePixels, DownscaleWithinTheLimitReturnsTheSamePixels) {
  ImageBitmap bitmap = Solid(4, 3, 0);
  for (size_t i = 0; i < bitmap.pixels.size(); ++i) bitmap.pixels[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(DownscaleToFit(bitmap, 4), bitmap);
  EXPECT_EQ(DownscaleToFit(bitmap, 100), bitmap);
}

TEST(ImagePixels, DownscaleAveragesEachBoxRoundingHalvesUp) {
  // 4 x 2 to 2 x 1: each output pixel averages a 2 x 2 box, every channel on its own (no alpha weighting).
  const ImageBitmap bitmap{4, 2,
                           Bytes{
                               0, 0, 10, 0,   1, 2, 10, 255, 100, 7, 0, 0, 101, 7, 0, 0,  //
                               0, 0, 10, 255, 0, 0, 11, 255, 100, 7, 0, 0, 101, 8, 0, 1,  //
                           }};
  const auto scaled = DownscaleToFit(bitmap, 2);
  ASSERT_EQ(scaled.width, 2);
  ASSERT_EQ(scaled.height, 1);
  // Sums 1, 2, 41, 765 over four samples; then 402, 29, 0, 1.
  EXPECT_EQ(scaled.pixels, (Bytes{0, 1, 10, 191, 101, 7, 0, 0}));
}

TEST(ImagePixels, DownscaleSamplesLargeBoxesSparsely) {
  // Stripes of 0 and 240 reduced to 2 x 1: boxes of 15 columns are read whole, wider boxes every (width / 8)-th
  // column from the first, which for even steps sees only the even stripes.
  const struct {
    int32_t width;
    uint8_t left, right;
  } cases[] = {
      {30, 112, 128},  // 15 columns, step 1: every column, (1680 + 7) / 15 and (1920 + 7) / 15
      {32, 0, 0},      // 16 columns, step 2
      {40, 0, 0},      // 20 columns, step 2
      {48, 120, 120},  // 24 columns, step 3: columns 0, 3, 6, ... alternate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const auto scaled = DownscaleToFit(Stripes(c.width, 0, 240), 2);
    ASSERT_EQ(scaled.pixels.size(), 8u);
    EXPECT_EQ(scaled.pixels[0], c.left);
    EXPECT_EQ(scaled.pixels[4], c.right);
  }
}

TEST(ImagePixels, DownscaleOfAMalformedImageIsEmpty) {
  ImageBitmap short_of_one = Solid(20, 10, 1);
  short_of_one.pixels.pop_back();
  EXPECT_EQ(DownscaleToFit(short_of_one, 5), ImageBitmap{});
  EXPECT_EQ(DownscaleToFit({-20, 10, {}}, 5), ImageBitmap{});
}

}  // namespace
}  // namespace image
