// Tests of image probing and decoding: sizes, the side limit, refused input and conversion of formats to RGBA.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <span>
#include <string>
#include <vector>

#include "foundation/image/GifEncoder.h"
#include "foundation/image/ImageDecode.h"
#include "foundation/image/PngEncode.h"
#include "support/ByteText.h"
#include "support/ImageFiles.h"

namespace image {
namespace {

using testsupport::Bmp;
using testsupport::Bytes;
using testsupport::FlatJpeg;
using testsupport::Png;
using testsupport::PngStart;
using testsupport::Pnm;
using testsupport::StoredPng;
using testsupport::StoredZlib;
using testsupport::Tga;
using testsupport::ToBytes;

// Breaks the zlib header at the start of the first IDAT chunk of a StoredPng.
Bytes CorruptPixelData(Bytes png) {
  constexpr size_t kZlibStart = 8 + 25 + 8;  // signature, IHDR chunk, IDAT length and type
  png[kZlibStart] = 0xFF;
  return png;
}

ImageBitmap Bitmap(int32_t width, int32_t height, Bytes pixels) {
  return {width, height, std::move(pixels)};
}

// A 2 x 2 GIF written by our own encoder.
Bytes TwoByTwoGif(const Bytes& rgba) {
  GifEncoder encoder(2, 2);
  EXPECT_TRUE(encoder.AddFrame(rgba, 0).has_value());
  return encoder.Finish().value_or(Bytes{});
}

TEST(ImageDecode, ReadImageSizeReadsOnlyTheHeader) {
  const auto png = EncodePng(Bitmap(3, 2, Bytes(3 * 2 * 4, 7)));
  ASSERT_TRUE(png.has_value());
  const struct {
    const char* name;
    Bytes bytes;
    std::optional<ImageSize> size;
  } cases[] = {
      {"png", *png, ImageSize{3, 2}},
      {"png header chunk alone", PngStart({.width = 5, .height = 4}), ImageSize{5, 4}},
      {"jpeg", FlatJpeg({.width = 17, .height = 9, .levels = {50}}), ImageSize{17, 9}},
      {"bmp stored top to bottom", Bmp({.width = 3, .height = -2}, {}), ImageSize{3, 2}},
      {"header promising more pixels than follow", Pnm("P6", 8193, 1, {}), ImageSize{8193, 1}},
      {"empty", {}, std::nullopt},
      {"text", ToBytes("this is not an image at all"), std::nullopt},
      {"png signature then garbage", ToBytes("\x89PNG\r\n\x1a\ngarbage garbage garbage"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadImageSize(c.bytes), c.size);
  }
}

TEST(ImageDecode, RefusesWhatItCannotOrMayNotDecode) {
  const struct {
    const char* name;
    Bytes bytes;
    DecodeError error;
  } cases[] = {
      {"empty", {}, DecodeError::kUndecodable},
      {"text", ToBytes("GIF87 but not really"), DecodeError::kUndecodable},
      {"png signature then garbage", ToBytes("\x89PNG\r\n\x1a\ngarbage garbage garbage"), DecodeError::kUndecodable},
      // The header alone is readable, so the failure comes from the pixel data.
      {"png cut after its header", PngStart({.width = 4, .height = 4, .colour_type = 2}), DecodeError::kDecodeFailed},
      {"pixel data not compressed data", CorruptPixelData(StoredPng({.width = 2}, {0, 1, 2})),
       DecodeError::kDecodeFailed},
      // No pixel data at all: refused on the header, before decoding would fail.
      {"too wide", Pnm("P6", 8193, 1, {}), DecodeError::kTooLarge},
      {"too tall", Pnm("P5", 1, 8193, {}), DecodeError::kTooLarge},
      {"png too wide", PngStart({.width = 8193}), DecodeError::kTooLarge},
      {"jpeg too tall", FlatJpeg({.height = 8193, .levels = {0}}), DecodeError::kTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = DecodeRgba8(c.bytes);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), c.error);
  }
}

TEST(ImageDecode, SidesOfTheLimitDecode) {
  const struct {
    int width;
    int height;
  } cases[] = {{kMaxDecodeSide, 2}, {2, kMaxDecodeSide}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Bytes grey(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 31);
    const auto decoded = DecodeRgba8(Pnm("P5", c.width, c.height, grey));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, c.width);
    EXPECT_EQ(decoded->height, c.height);
    ASSERT_EQ(decoded->pixels.size(), grey.size() * 4);
    const size_t last = grey.size() - 1;
    EXPECT_EQ(decoded->pixels[last * 4], grey[last]);
    EXPECT_EQ(decoded->pixels[last * 4 + 3], 255);
  }
}

TEST(ImageDecode, LargestPngDecodes) {
  // 1-bit grey rows, all white: the file stays small while the image has the largest allowed sides.
  constexpr size_t kRowBytes = 1 + kMaxDecodeSide / 8;
  Bytes rows(kRowBytes * kMaxDecodeSide, 0xFF);
  for (size_t y = 0; y < kMaxDecodeSide; ++y) rows[y * kRowBytes] = 0;  // filter byte
  const uint32_t side = kMaxDecodeSide;
  const Bytes png =
      Png({.width = side, .height = side, .depth = 1}, {{"IDAT", testsupport::DeflatedZlib(rows)}, {"IEND", {}}});
  const auto decoded = DecodeRgba8(png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, kMaxDecodeSide);
  EXPECT_EQ(decoded->height, kMaxDecodeSide);
  EXPECT_EQ(decoded->pixels.size(), size_t{kMaxDecodeSide} * kMaxDecodeSide * 4);
  EXPECT_EQ(decoded->pixels.back(), 255);
  EXPECT_EQ(decoded->pixels[decoded->pixels.size() - 2], 255);
}

TEST(ImageDecode, EveryFormatComesOutAsUnflippedRgba8) {
  const Bytes four_colours{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
  // Four palette entries (R, G, B) for PNG and (B, G, R, unused) for BMP.
  const Bytes png_palette{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Bytes bmp_palette{3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0};
  const Bytes palette_rgba{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
  const Bytes first_idat_empty = StoredZlib({0, 10, 20, 0, 30, 40});
  const struct {
    const char* name;
    Bytes bytes;
    Bytes rgba;  // 2 x 2 pixels, top row first
  } cases[] = {
      {"grey png",
       StoredPng({.width = 2, .height = 2}, {0, 10, 20, 0, 30, 40}),
       {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255}},
      {"grey and alpha png",
       StoredPng({.width = 2, .height = 2, .colour_type = 4}, {0, 10, 0, 20, 128, 0, 30, 255, 40, 1}),
       {10, 10, 10, 0, 20, 20, 20, 128, 30, 30, 30, 255, 40, 40, 40, 1}},
      {"16-bit rgb png",
       StoredPng({.width = 2, .height = 2, .depth = 16, .colour_type = 2},
                 {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0,    0,    0,    0,    0,    0,  //
                  0, 0xFF, 0xFF, 0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       {0x12, 0x56, 0x9A, 255, 0, 0, 0, 255, 0xFF, 0, 0, 255, 0xFF, 0xFF, 0xFF, 255}},
      {"1-bit grey png",
       StoredPng({.width = 2, .height = 2, .depth = 1}, {0, 0b1000'0000, 0, 0b0100'0000}),
       {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"2-bit palette png with transparency",
       StoredPng({.width = 2, .height = 2, .depth = 2, .colour_type = 3}, {0, 0b0001'0000, 0, 0b1011'0000},
                 {{"PLTE", png_palette}, {"tRNS", {0, 128}}}),
       {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 10, 11, 12, 255}},
      {"16-bit grey png with a transparent level",
       StoredPng({.width = 2, .height = 2, .depth = 16}, {0, 0, 0, 0x12, 0x34, 0, 0xFF, 0xFF, 0x80, 0x00},
                 {{"tRNS", {0x12, 0x34}}}),
       {0, 0, 0, 255, 0x12, 0x12, 0x12, 0, 0xFF, 0xFF, 0xFF, 255, 0x80, 0x80, 0x80, 255}},
      // Adam7 passes of a 2 x 2 image: pass 1 holds the top left, pass 6 the top right, pass 7 the bottom row.
      {"interlaced rgb png",
       StoredPng({.width = 2, .height = 2, .colour_type = 2, .interlace = 1},
                 {0, 10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 100, 110, 120}),
       four_colours},
      {"png whose first data chunk is empty",
       Png({.width = 2, .height = 2}, {{"IDAT", {}}, {"IDAT", first_idat_empty}, {"IEND", {}}}),
       {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255}},
      {"rgb pnm",
       Pnm("P6", 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
      // Samples scale by the maxval: 256 is 16-bit, 15 is 8-bit below full range.
      {"16-bit pnm with maxval 256",
       Pnm("P5", "2", "2", "256", {0, 0, 0, 128, 1, 0, 0x12, 0x34}),
       {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {"pnm with maxval 15",
       Pnm("P5", "2", "2", "15", {0, 5, 15, 16}),
       {0, 0, 0, 255, 85, 85, 85, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {"24-bit bmp stored bottom to top",
       Bmp({.width = 2, .height = 2}, {90, 80, 70, 120, 110, 100, 0, 0, 30, 20, 10, 60, 50, 40, 0, 0}), four_colours},
      {"32-bit bmp stored top to bottom",
       Bmp({.width = 2, .height = -2, .bits_per_pixel = 32},
           {30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255, 120, 110, 100, 255}),
       four_colours},
      {"8-bit palette bmp",
       Bmp({.width = 2, .height = 2, .bits_per_pixel = 8, .palette = bmp_palette}, {2, 3, 0, 0, 0, 1, 0, 0}),
       palette_rgba},
      {"tga stored bottom to top",
       Tga({.width = 2, .height = 2, .descriptor = 0}, {90, 80, 70, 120, 110, 100, 30, 20, 10, 60, 50, 40}),
       four_colours},
      {"run-length encoded colour-mapped tga",
       Tga({.image_type = 9,
            .width = 2,
            .height = 2,
            .bits_per_pixel = 8,
            .map_length = 4,
            .map_entry_bits = 24,
            .colour_map = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
           {0x81, 0, 0x01, 2, 3}),
       {1, 2, 3, 255, 1, 2, 3, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
      {"gif", TwoByTwoGif(four_colours), four_colours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = DecodeRgba8(c.bytes);
    ASSERT_TRUE(decoded.has_value()) << int(decoded.error());
    EXPECT_EQ(decoded->width, 2);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->pixels, c.rgba);
  }
}

// JPEG is lossy and colour conversion rounds: flat colours decode within a small tolerance.
TEST(ImageDecode, JpegColourModelsComeOutAsRgba8) {
  const struct {
    const char* name;
    testsupport::JpegImage image;
    Bytes rgb;
  } cases[] = {
      {"grey", {.levels = {100}}, {100, 100, 100}},
      // Cr = 200: red up by 1.402 * 72, green down by 0.714 * 72.
      {"YCbCr", {.levels = {128, 128, 200}}, {229, 77, 128}},
      {"RGB by the Adobe marker", {.levels = {10, 250, 30}, .adobe_transform = 0}, {10, 250, 30}},
      // Adobe's CMYK is stored inverted: red = C * K / 255 and so on.
      {"inverted CMYK", {.levels = {255, 55, 0, 200}, .adobe_transform = 0}, {200, 43, 0}},
      {"CMYK without the Adobe marker", {.levels = {0, 200, 255, 55}}, {200, 43, 0}},
      // YCC 55 with neutral chroma is inverted C = M = Y = 200, then times K = 200.
      {"YCCK", {.levels = {55, 128, 128, 200}, .adobe_transform = 2}, {157, 157, 157}},
      {"several blocks", {.width = 20, .height = 9, .levels = {200}}, {200, 200, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = DecodeRgba8(FlatJpeg(c.image));
    ASSERT_TRUE(decoded.has_value()) << int(decoded.error());
    ASSERT_EQ(decoded->width, c.image.width);
    ASSERT_EQ(decoded->height, c.image.height);
    for (size_t i = 0; i < decoded->pixels.size(); i += 4) {
      for (size_t channel = 0; channel < 3; ++channel) {
        ASSERT_NEAR(decoded->pixels[i + channel], c.rgb[channel], 2) << "pixel " << i / 4 << " channel " << channel;
      }
      ASSERT_EQ(decoded->pixels[i + 3], 255);
    }
  }
}

TEST(ImageDecode, RowsStayTopToBottomWhateverTheDecodersSwitchSays) {
  // stb_image's flip switch is process-wide; another user of the library setting it must not turn our images over.
  stbi_set_flip_vertically_on_load(1);
  const auto decoded = DecodeRgba8(Tga({.image_type = 3, .width = 1, .height = 2, .bits_per_pixel = 8}, {10, 20}));
  stbi_set_flip_vertically_on_load(0);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->pixels, (Bytes{10, 10, 10, 255, 20, 20, 20, 255}));
}

}  // namespace
}  // namespace image
