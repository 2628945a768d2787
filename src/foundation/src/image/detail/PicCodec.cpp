// Softimage PIC decoded by stb_image once its header, channel packets and data length are checked here.
#include <algorithm>
#include <bit>

#include "image/detail/ByteCursor.h"
#include "image/detail/ImageCodec.h"
#include "image/detail/StbDecode.h"

namespace image::detail {
namespace {

constexpr size_t kNameOffset = 88;         // after the 4-byte magic, a version and an 80-byte comment
constexpr uint32_t kPictTag = 0x50494354;  // "PICT"
constexpr size_t kMaxPackets = 10;         // what stb_image holds
constexpr uint32_t kChannelBits = 0xF0;    // red, green, blue, alpha

enum PacketType : uint32_t { kRaw = 0, kPureRuns = 1, kMixedRuns = 2 };

std::optional<ImageSize> ReadPicSize(std::span<const uint8_t> bytes) {
  ByteCursor in(bytes, kNameOffset);
  if (in.U32Be() != kPictTag) return std::nullopt;
  const uint32_t width = in.U16Be();
  const uint32_t height = in.U16Be();
  if (!in.ok() || width == 0 || height == 0) return std::nullopt;
  return ImageSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

// The fewest bytes a packet can spend on one row of `width` pixels carrying `channels` bytes each.
uint64_t MinimumRowBytes(uint32_t type, uint64_t width, uint64_t channels) {
  switch (type) {
    case kRaw:
      return width * channels;
    case kPureRuns:  // a count byte and a value for up to 255 pixels
      return (width + 254) / 255 * (1 + channels);
    default:  // a 16-bit count and a value for any run, or a count byte and a value for up to 127 pixels
      return std::min(3 + channels, (width + 126) / 127 * (1 + channels));
  }
}

// stb_image reads zeros past the end, and a packet for no channel reads nothing at all, so either would let a few
// bytes stand for any image.
std::optional<ImageBitmap> DecodePic(std::span<const uint8_t> bytes) {
  const auto size = ReadPicSize(bytes);
  if (!size) return std::nullopt;
  ByteCursor in(bytes, kNameOffset + 16);  // past the tag, sides, aspect ratio, fields and padding
  uint64_t row_bytes = 0;
  bool chained = true;
  for (size_t packet = 0; chained; ++packet) {
    chained = in.U8() != 0;
    const uint32_t bits = in.U8();
    const uint32_t type = in.U8();
    const uint32_t channels = in.U8() & kChannelBits;
    if (!in.ok() || packet == kMaxPackets || bits != 8 || type > kMixedRuns || channels == 0) return std::nullopt;
    row_bytes += MinimumRowBytes(type, static_cast<uint64_t>(size->width), std::popcount(channels));
  }
  in.Skip(row_bytes * static_cast<uint64_t>(size->height));
  if (!in.ok()) return std::nullopt;
  return DecodeWithStb(bytes);
}

}  // namespace

const ImageCodec kPicCodec{ReadPicSize, DecodePic};

}  // namespace image::detail
