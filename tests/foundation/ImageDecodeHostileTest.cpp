// Tests of image probing and decoding on hostile files: lying headers, missing data, overflowing numbers and
// damage anywhere. Each is refused with an error or decodes to what its header promised; the sanitizers watch reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/image/GifEncoder.h"
#include "foundation/image/ImageDecode.h"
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
using testsupport::Tga;
using testsupport::ToBytes;

Bytes Cut(Bytes bytes, size_t remove) {
  bytes.resize(bytes.size() - remove);
  return bytes;
}

Bytes Joined(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A PNG signature and then, where the header chunk belongs, an unknown chunk that ends where the header would.
Bytes PngWithoutHeaderFirst() {
  Bytes png = PngStart({});
  png.resize(8);
  testsupport::AppendPngChunk(png, "zzzz", Bytes(13));
  return png;
}

Bytes SmallGif() {
  GifEncoder encoder(3, 2);
  EXPECT_TRUE(encoder.AddFrame(Bytes(3 * 2 * 4, 200), 0).has_value());
  return encoder.Finish().value_or(Bytes{});
}

// A PSD header for an RGB image with empty mode, resource and layer sections.
Bytes Psd(uint16_t channels, uint32_t width, uint32_t height, uint16_t depth, uint16_t compression, const Bytes& data) {
  Bytes psd = ToBytes("8BPS");
  const auto be = [&psd](uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) psd.push_back(static_cast<uint8_t>(value >> shift));
  };
  be(1, 2);
  psd.resize(psd.size() + 6);
  be(channels, 2);
  be(height, 4);
  be(width, 4);
  be(depth, 2);
  be(3, 2);  // RGB
  for (int section = 0; section < 3; ++section) be(0, 4);
  be(compression, 2);
  return Joined(psd, data);
}

Bytes Hdr(const std::string& header, const Bytes& data) {
  return Joined(ToBytes(header), data);
}

// A PIC header of the given size followed by the given channel packets (chained flag, 8 bits, type, channels) and
// data.
Bytes Pic(uint16_t width, uint16_t height, const Bytes& packets_and_data) {
  Bytes pic{0x53, 0x80, 0xF6, 0x34};
  pic.resize(88);
  const Bytes tag = ToBytes("PICT");
  pic.insert(pic.end(), tag.begin(), tag.end());
  pic.insert(pic.end(), {static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                         static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)});
  pic.resize(104);  // aspect ratio, fields, padding
  return Joined(pic, packets_and_data);
}

struct HostileCase {
  const char* name;
  Bytes bytes;
  std::optional<ImageSize> size;  // what the probe reports
  DecodeError error;
};

void ExpectRefused(const HostileCase& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(ReadImageSize(c.bytes), c.size);
  const auto decoded = DecodeRgba8(c.bytes);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), c.error);
}

TEST(ImageDecodeHostile, LyingHeadersAreRefused) {
  constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
  std::array<uint8_t, 16> huffman_counts_past_256{};
  huffman_counts_past_256.fill(17);
  const HostileCase cases[] = {
      {"jpeg whose huffman table counts add up past 256",
       FlatJpeg({.levels = {128}, .dc_code_counts = huffman_counts_past_256}), std::nullopt, DecodeError::kUndecodable},
      {"png header with a bad checksum", Joined(Cut(PngStart({.width = 2}), 1), {0}), std::nullopt,
       DecodeError::kUndecodable},
      {"png starting with another chunk in the header's place", PngWithoutHeaderFirst(), std::nullopt,
       DecodeError::kUndecodable},
      {"png with a zero width", PngStart({.width = 0}), std::nullopt, DecodeError::kUndecodable},
      {"png width past 2^31", PngStart({.width = 0x80000000}), std::nullopt, DecodeError::kUndecodable},
      {"png with an impossible depth", PngStart({.depth = 3}), std::nullopt, DecodeError::kUndecodable},
      {"bmp with height INT_MIN", Bmp({.height = kIntMin}, Bytes(3)), std::nullopt, DecodeError::kUndecodable},
      {"bmp with a negative width", Bmp({.width = -1}, Bytes(4)), std::nullopt, DecodeError::kUndecodable},
      {"bmp top to bottom, too tall", Bmp({.width = 1, .height = -(kMaxDecodeSide + 1)}, {}),
       ImageSize{1, kMaxDecodeSide + 1}, DecodeError::kTooLarge},
      {"bmp pixels overlapping its palette", Bmp({.bits_per_pixel = 8, .pixel_offset = 40}, Bytes(4)), std::nullopt,
       DecodeError::kUndecodable},
      {"bmp with run-length compression", Bmp({.bits_per_pixel = 8, .compression = 1, .palette = Bytes(8)}, Bytes(4)),
       std::nullopt, DecodeError::kUndecodable},
      {"pnm width past INT32_MAX", Pnm("P5", "99999999999", "1", "255", Bytes(4)), std::nullopt,
       DecodeError::kUndecodable},
      {"pnm maxval past 16 bits", Pnm("P5", "1", "1", "65536", Bytes(2)), std::nullopt, DecodeError::kUndecodable},
      {"pnm maxval 0", Pnm("P5", "1", "1", "0", Bytes(1)), std::nullopt, DecodeError::kUndecodable},
      {"psd with no channels", Psd(0, 4, 4, 8, 0, {}), std::nullopt, DecodeError::kUndecodable},
      {"psd height past INT32_MAX", Psd(3, 1, 0x80000000, 8, 0, {}), std::nullopt, DecodeError::kUndecodable},
      {"hdr without the pixel format line", Hdr("#?RADIANCE\n\n-Y 1 +X 1\n", Bytes(4)), std::nullopt,
       DecodeError::kUndecodable},
      {"hdr side with a sign", Hdr("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y -1 +X 1\n", Bytes(4)), std::nullopt,
       DecodeError::kUndecodable},
      {"hdr header line longer than stb_image reads",
       Hdr("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n" + std::string(2000, 'x') + "\n\n-Y 1 +X 1\n", Bytes(4)), std::nullopt,
       DecodeError::kUndecodable},
      {"tga without a colour map but of the mapped type", Tga({.image_type = 1, .bits_per_pixel = 8}, Bytes(1)),
       std::nullopt, DecodeError::kUndecodable},
  };
  for (const auto& c : cases) ExpectRefused(c);
}

TEST(ImageDecodeHostile, MissingPixelDataIsRefusedBeforeDecoding) {
  // Each declares the largest image allowed and carries next to nothing of it: refused without a 256 MB decode.
  constexpr uint16_t kSide = kMaxDecodeSide;
  const ImageSize largest{kSide, kSide};
  const HostileCase cases[] = {
      {"tga header alone", Tga({.width = kSide, .height = kSide}, {}), largest, DecodeError::kDecodeFailed},
      {"run-length tga with one packet", Tga({.image_type = 10, .width = kSide, .height = kSide}, {0xFF, 1, 2, 3}),
       largest, DecodeError::kDecodeFailed},
      {"bmp top to bottom without rows", Bmp({.width = kSide, .height = -kSide}, {}), largest,
       DecodeError::kDecodeFailed},
      {"bmp one byte short", Cut(Bmp({.width = 3, .height = 2}, Bytes(24)), 1), ImageSize{3, 2},
       DecodeError::kDecodeFailed},
      {"pnm one sample short", Pnm("P6", 2, 1, Bytes(5)), ImageSize{2, 1}, DecodeError::kDecodeFailed},
      {"16-bit pnm one byte short", Pnm("P5", "2", "1", "1000", Bytes(3)), ImageSize{2, 1}, DecodeError::kDecodeFailed},
      {"psd without pixel data", Psd(3, kSide, kSide, 8, 0, {}), largest, DecodeError::kDecodeFailed},
      {"packed psd without runs", Psd(3, kSide, kSide, 8, 1, Bytes(size_t{kSide} * 3 * 2)), largest,
       DecodeError::kDecodeFailed},
      {"16-bit packed psd", Psd(3, 1, 1, 16, 1, {0, 2, 0, 2, 0, 2, 1, 0, 0, 1, 0, 0, 1, 0, 0}), ImageSize{1, 1},
       DecodeError::kDecodeFailed},
      {"hdr without pixels", Hdr("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8192 +X 8192\n", {}), largest,
       DecodeError::kDecodeFailed},
      // stb_image would spin forever at the end of the data.
      {"hdr scanline the data ends inside",
       Hdr("#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n", {2, 2, 0, 8, 8, 1, 0x88, 2, 0x88, 3, 0x88, 4}),
       ImageSize{8, 1}, DecodeError::kDecodeFailed},
      {"pic without pixels", Pic(kSide, kSide, {0, 8, 0, 0xF0}), largest, DecodeError::kDecodeFailed},
      {"pic packet for no channel", Pic(kSide, kSide, {0, 8, 0, 0x00}), largest, DecodeError::kDecodeFailed},
      {"gif cut inside its frame", Cut(SmallGif(), 3), ImageSize{3, 2}, DecodeError::kDecodeFailed},
      {"jpeg cut inside its scan", Cut(FlatJpeg({.width = 256, .height = 256, .levels = {90}}), 20),
       ImageSize{256, 256}, DecodeError::kDecodeFailed},
      {"png cut inside its pixel data", Cut(StoredPng({.width = 4, .height = 4}, Bytes(20)), 20), ImageSize{4, 4},
       DecodeError::kDecodeFailed},
  };
  for (const auto& c : cases) ExpectRefused(c);
}

TEST(ImageDecodeHostile, BmpPaletteIndexPastTheEntriesIsRefused) {
  // Two entries, and the second row picks entry 2: stb_image would read an entry the file never gave.
  const Bytes palette{0, 0, 0, 0, 255, 255, 255, 0};
  const Bytes in_range{0, 1, 0, 0, 1, 0, 0, 0};
  const Bytes past_end{0, 1, 0, 0, 1, 2, 0, 0};
  EXPECT_TRUE(DecodeRgba8(Bmp({.width = 2, .height = 2, .bits_per_pixel = 8, .palette = palette}, in_range)));
  const auto decoded = DecodeRgba8(Bmp({.width = 2, .height = 2, .bits_per_pixel = 8, .palette = palette}, past_end));
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), DecodeError::kDecodeFailed);
}

// A valid file of each format, cut at every length and with each byte changed: whatever is accepted decodes to the
// size its header reports, and nothing reads outside the buffer.
TEST(ImageDecodeHostile, SurviveTruncationAndCorruptionAnywhere) {
  const struct {
    const char* name;
    Bytes bytes;
  } samples[] = {
      {"png", StoredPng({.width = 3, .height = 2, .colour_type = 3}, {0, 0, 1, 2, 0, 2, 1, 0},
                        {{"PLTE", Bytes(9, 7)}, {"tRNS", {0}}})},
      {"interlaced png", StoredPng({.width = 2, .height = 2, .interlace = 1}, {0, 1, 0, 2, 0, 3, 4})},
      {"jpeg", FlatJpeg({.width = 16, .height = 8, .levels = {255, 55, 0, 200}, .adobe_transform = 0})},
      {"bmp", Bmp({.width = 5, .height = 2, .bits_per_pixel = 4, .palette = Bytes(4 * 3, 9)}, Bytes(8, 0x12))},
      {"tga", Tga({.image_type = 10, .width = 3, .height = 2}, {0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 1, 2, 3})},
      {"gif", SmallGif()},
      {"psd", Psd(4, 2, 1, 8, 1, Joined(Bytes(16, 0), {0xFF, 5, 0xFF, 6, 0xFF, 7, 0xFF, 8}))},
      {"hdr", Hdr("#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n", {2, 2, 0, 8, 0x88, 1, 0x88, 2, 0x88, 3, 0x88, 4})},
      {"pic", Pic(2, 1, {1, 8, 0, 0xE0, 0, 8, 2, 0x10, 1, 2, 3, 4, 5, 6, 0x81, 9})},
      {"pnm", Pnm("P6", "1", "2", "300", Bytes(12, 1))},
  };
  const auto expect_consistent = [](const Bytes& bytes, const std::string& what) {
    const auto size = ReadImageSize(bytes);
    const auto decoded = DecodeRgba8(bytes);
    if (!decoded) return;
    ASSERT_TRUE(size.has_value()) << what;
    EXPECT_EQ(decoded->width, size->width) << what;
    EXPECT_EQ(decoded->height, size->height) << what;
    EXPECT_EQ(decoded->pixels.size(), static_cast<size_t>(size->width) * static_cast<size_t>(size->height) * 4) << what;
  };
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.name);
    ASSERT_TRUE(DecodeRgba8(sample.bytes).has_value());
    for (size_t length = 0; length < sample.bytes.size(); ++length) {
      expect_consistent(Bytes(sample.bytes.begin(), sample.bytes.begin() + static_cast<ptrdiff_t>(length)),
                        "cut at " + std::to_string(length));
    }
    for (size_t at = 0; at < sample.bytes.size(); ++at) {
      for (const uint8_t change : {0x01, 0x80, 0xFF}) {
        Bytes damaged = sample.bytes;
        damaged[at] ^= change;
        expect_consistent(damaged, "byte " + std::to_string(at) + " changed by " + std::to_string(change));
      }
    }
  }
}

}  // namespace
}  // namespace image
