// Tests of PNG encoding: refused images, the file's header and lossless round trips through the decoder.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/image/ImageDecode.h"
#include "foundation/image/PngEncode.h"
#include "image/detail/PngWriterLimit.h"

namespace image {
namespace {

using Bytes = std::vector<uint8_t>;

// The seed alone fixes the pixels, since the standard defines the output of std::mt19937. Casting
// before the multiplication keeps the byte count from overflowing int32_t.
ImageBitmap Noise(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  ImageBitmap bitmap{width, height, Bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
  for (uint8_t& byte : bitmap.pixels) byte = static_cast<uint8_t>(random());
  return bitmap;
}

// A 2 x 2 image needs 16 bytes, so 15 and 17 are both refused. The negative width comes with the 4
// bytes a width of 1 would need, so its sign has to count. A row of 536,870,912 pixels takes 2^31
// bytes, one more than int32_t holds.
TEST(PngEncode, RefusesImagesWithoutMatchingPixels) {
  const struct {
    const char* name;
    ImageBitmap bitmap;
  } cases[] = {
      {"0 x 0", {0, 0, {}}},
      {"no rows", {4, 0, {}}},
      {"negative width", {-1, 1, Bytes(4)}},
      {"short by one byte", {2, 2, Bytes(15)}},
      {"long by one byte", {2, 2, Bytes(17)}},
      {"row wider than a signed stride", {536'870'912, 1, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = EncodePng(c.bitmap);
    ASSERT_FALSE(png.has_value());
    EXPECT_EQ(png.error(), "the image has no pixels, or not as many as its size needs");
  }
}

TEST(PngEncode, WritesAnEightBitRgbaNonInterlacedPng) {
  const auto png = EncodePng(Noise(5, 3, 1));
  ASSERT_TRUE(png.has_value());
  // The signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4, together 33. The ranges copied
  // below stay inside the file only if this holds.
  ASSERT_GT(png->size(), 33u);
  EXPECT_EQ(Bytes(png->begin(), png->begin() + 16), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',  //
                                                           0, 0, 0, 13, 'I', 'H', 'D', 'R'}));
  // Width 5 and height 3 as big-endian 32-bit numbers, then bit depth 8, colour type 6 for RGBA,
  // and zeros for compression, filter and no interlacing.
  EXPECT_EQ(Bytes(png->begin() + 16, png->begin() + 29), (Bytes{0, 0, 0, 5, 0, 0, 0, 3, 8, 6, 0, 0, 0}));
}

TEST(PngEncode, DecodingGivesBackTheSamePixels) {
  ImageBitmap gradient{64, 48, Bytes(64 * 48 * 4)};
  // The value grows by one per pixel and by 60 per channel, wrapping at 256: pixel 0 is 0, 60,
  // 120, 180.
  for (size_t i = 0; i < gradient.pixels.size(); ++i) gradient.pixels[i] = static_cast<uint8_t>(i / 4 + (i % 4) * 60);
  const struct {
    const char* name;
    // The clear pixel has colour under zero alpha, which has to come back unchanged, so encoding
    // may not premultiply or blank it.
    ImageBitmap bitmap;
  } cases[] = {
      {"one pixel", {1, 1, Bytes{12, 34, 56, 78}}},
      {"one clear pixel", {1, 1, Bytes{255, 0, 255, 0}}},
      {"noise", Noise(37, 23, 2)},
      {"one long row", Noise(1000, 1, 3)},
      {"one tall column", Noise(1, 700, 4)},
      {"gradient", gradient},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = EncodePng(c.bitmap);
    ASSERT_TRUE(png.has_value());
    const auto decoded = DecodeRgba8(*png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.bitmap);
  }
}

TEST(PngEncode, WriterTakesOnlySizesItsBuffersCanHold) {
  // A row takes width * 4 bytes plus one filter byte. One row of 134,217,727 pixels makes
  // 536,870,909 bytes and is accepted; one more pixel makes 536,870,913 and is refused. 11586 x
  // 11586 makes 536,953,170, also too many.
  const struct {
    int32_t width, height;
    bool accepted;
  } cases[] = {
      {1, 1, true},
      {8192, 8192, true},    // the largest image the decoder accepts
      {11585, 11585, true},  // 536,860,485 filtered bytes
      {11586, 11586, false},
      {134'217'727, 1, true},
      {134'217'728, 1, false},
      {536'870'911, 1, false},  // a valid stride, but the writer would overflow
      {1, 536'870'912, false},
      {0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(detail::PngWriterAccepts(c.width, c.height), c.accepted);
  }
}

}  // namespace
}  // namespace image
