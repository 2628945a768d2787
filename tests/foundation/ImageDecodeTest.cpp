// Tests of image probing and decoding: sizes, the side limit, refused input and conversion of formats to RGBA.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "foundation/image/ImageDecode.h"
#include "foundation/image/PngEncode.h"
#include "foundation/zip/Crc32.h"
#include "support/ByteText.h"

namespace image {
namespace {

using testsupport::ToBytes;
using Bytes = std::vector<uint8_t>;

// A binary PNM file ("P5" grey, "P6" RGB) with the given sample bytes, which may be fewer than the header needs.
Bytes Pnm(const std::string& magic, int width, int height, const Bytes& samples) {
  Bytes bytes = ToBytes(magic + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  return bytes;
}

void AppendU32Be(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
  AppendU32Be(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  // PNG chunks carry the same CRC-32 as zip entries.
  AppendU32Be(png, zip::Crc32(std::span(png).subspan(start)));
}

// A PNG of any colour type and depth whose rows (each led by filter byte 0) are stored uncompressed, so tests can
// write formats the encoder never produces. `until_ihdr` stops after the header chunk.
Bytes StoredPng(int width, int height, uint8_t depth, uint8_t colour_type, const Bytes& rows, bool until_ihdr = false) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  AppendU32Be(header, static_cast<uint32_t>(width));
  AppendU32Be(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {depth, colour_type, 0, 0, 0});
  AppendChunk(png, "IHDR", header);
  if (until_ihdr) return png;

  Bytes zlib{0x78, 0x01, 0x01};  // one final stored block
  const auto length = static_cast<uint16_t>(rows.size());
  zlib.insert(zlib.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                           static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)});
  zlib.insert(zlib.end(), rows.begin(), rows.end());
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : rows) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  AppendU32Be(zlib, (b << 16) | a);
  AppendChunk(png, "IDAT", zlib);
  AppendChunk(png, "IEND", {});
  return png;
}

// Breaks the zlib header at the start of the first IDAT chunk of a StoredPng.
Bytes CorruptPixelData(Bytes png) {
  constexpr size_t kZlibStart = 8 + 25 + 8;  // signature, IHDR chunk, IDAT length and type
  png[kZlibStart] = 0xFF;
  return png;
}

drawing::ImageBitmap Bitmap(int32_t width, int32_t height, Bytes pixels) {
  return {width, height, std::move(pixels)};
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
      {"png cut after its header", StoredPng(4, 4, 8, 2, {}, /*until_ihdr=*/true), DecodeError::kDecodeFailed},
      {"pixel data not compressed data", CorruptPixelData(StoredPng(2, 1, 8, 0, {0, 1, 2})),
       DecodeError::kDecodeFailed},
      // No pixel data at all: refused on the header, before decoding would fail.
      {"too wide", Pnm("P6", 8193, 1, {}), DecodeError::kTooLarge},
      {"too tall", Pnm("P5", 1, 8193, {}), DecodeError::kTooLarge},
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

TEST(ImageDecode, EveryFormatComesOutAsUnflippedRgba8) {
  const struct {
    const char* name;
    Bytes bytes;
    Bytes rgba;  // 2 x 2 pixels, top row first
  } cases[] = {
      {"grey png",
       StoredPng(2, 2, 8, 0, {0, 10, 20, 0, 30, 40}),
       {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255}},
      {"grey and alpha png",
       StoredPng(2, 2, 8, 4, {0, 10, 0, 20, 128, 0, 30, 255, 40, 1}),
       {10, 10, 10, 0, 20, 20, 20, 128, 30, 30, 30, 255, 40, 40, 40, 1}},
      {"16-bit rgb png",
       StoredPng(2, 2, 16, 2, {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0,    0,    0,    0,    0,    0,  //
                               0, 0xFF, 0xFF, 0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       {0x12, 0x56, 0x9A, 255, 0, 0, 0, 255, 0xFF, 0, 0, 255, 0xFF, 0xFF, 0xFF, 255}},
      {"rgb pnm",
       Pnm("P6", 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = DecodeRgba8(c.bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, Bitmap(2, 2, c.rgba));
  }
}

TEST(ImageDecode, RowsStayTopToBottomWhateverTheDecodersSwitchSays) {
  // stb_image's flip switch is process-wide; another user of the library setting it must not turn our images over.
  stbi_set_flip_vertically_on_load(1);
  const auto decoded = DecodeRgba8(Pnm("P5", 1, 2, {10, 20}));
  stbi_set_flip_vertically_on_load(0);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->pixels, (Bytes{10, 10, 10, 255, 20, 20, 20, 255}));
}

}  // namespace
}  // namespace image
