// PSD (RGB, 8 or 16 bits, raw or PackBits) decoded by stb_image once its header, sections and data length are checked
// here.
#include <algorithm>
#include <cstdint>

#include "image/detail/ByteCursor.h"
#include "image/detail/ImageCodec.h"
#include "image/detail/StbDecode.h"

namespace image::detail {
namespace {

constexpr uint32_t kMaxChannels = 16;
constexpr uint32_t kRgbMode = 3;
constexpr uint32_t kPackBits = 1;
// stb_image keeps at most red, green, blue and alpha and reads nothing of the other channels.
constexpr uint64_t kChannelsRead = 4;
constexpr uint32_t kPackBitsNothing = 128;

struct PsdHeader {
  ImageSize size;
  uint32_t channels = 0;
  uint32_t depth = 0;
};

// The fixed part of the header, with the limits stb_image applies (only RGB images are decoded) and at least one
// channel, or no data would stand for the whole image.
std::optional<PsdHeader> ParsePsdHeader(ByteCursor& in) {
  if (in.U32Be() != 0x38425053 || in.U16Be() != 1) return std::nullopt;  // "8BPS", version 1
  in.Skip(6);
  PsdHeader header;
  header.channels = in.U16Be();
  const uint32_t height = in.U32Be();
  const uint32_t width = in.U32Be();
  header.depth = in.U16Be();
  const uint32_t mode = in.U16Be();
  if (!in.ok() || header.channels == 0 || header.channels > kMaxChannels || (header.depth != 8 && header.depth != 16) ||
      mode != kRgbMode) {
    return std::nullopt;
  }
  // stb_image holds sides in an int.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  header.size = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return header;
}

std::optional<ImageSize> ReadPsdSize(std::span<const uint8_t> bytes) {
  ByteCursor in(bytes);
  const auto header = ParsePsdHeader(in);
  if (!header) return std::nullopt;
  return header->size;
}

// One channel of PackBits as stb_image unpacks it: the channel's pixels run on from row to row, and a count byte n
// copies n + 1 bytes below 128, is ignored at 128 and repeats the next byte 257 - n times above.
bool SkipPackBits(ByteCursor& in, uint64_t pixels) {
  for (uint64_t filled = 0; filled < pixels && in.ok();) {
    const uint32_t count = in.U8();
    if (count == kPackBitsNothing) continue;
    const uint64_t run = count < kPackBitsNothing ? count + 1 : 257 - count;
    if (run > pixels - filled) return false;
    in.Skip(count < kPackBitsNothing ? run : 1);
    filled += run;
  }
  return in.ok();
}

std::optional<ImageBitmap> DecodePsd(std::span<const uint8_t> bytes) {
  ByteCursor in(bytes);
  const auto header = ParsePsdHeader(in);
  if (!header) return std::nullopt;
  for (int section = 0; section < 3; ++section) in.Skip(in.U32Be());  // colour mode data, resources, layers
  const uint32_t compression = in.U16Be();
  if (!in.ok() || compression > kPackBits) return std::nullopt;
  // stb_image unpacks 16-bit PackBits data as if it held 8-bit samples.
  if (compression == kPackBits && header->depth == 16) return std::nullopt;

  // stb_image reads zeros past the end, so every byte it will read must be there.
  const uint64_t pixels = static_cast<uint64_t>(header->size.width) * static_cast<uint64_t>(header->size.height);
  const uint64_t channels_read = std::min<uint64_t>(header->channels, kChannelsRead);
  if (compression == kPackBits) {
    in.Skip(uint64_t{2} * header->channels * static_cast<uint64_t>(header->size.height));  // per-row byte counts
    for (uint64_t channel = 0; channel < channels_read; ++channel) {
      if (!SkipPackBits(in, pixels)) return std::nullopt;
    }
  } else {
    in.Skip(channels_read * pixels * header->depth / 8);
  }
  if (!in.ok()) return std::nullopt;
  return DecodeWithStb(bytes);
}

}  // namespace

const ImageCodec kPsdCodec{ReadPsdSize, DecodePsd};

}  // namespace image::detail
