// BMP (uncompressed and bit-field variants) decoded by stb_image once its header, palette and rows are checked here.
#include <cstdlib>
#include <limits>

#include "image/detail/ByteCursor.h"
#include "image/detail/ImageCodec.h"
#include "image/detail/StbDecode.h"

namespace image::detail {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // the oldest variant: 16-bit sides, no compression field
constexpr uint32_t kBitFields = 3;

struct BmpHeader {
  ImageSize size;
  uint32_t bits_per_pixel = 0;
  uint64_t pixel_offset = 0;
  // Palette entries the file holds, for 1, 4 and 8 bits per pixel.
  uint64_t palette_entries = 0;
};

bool IsInfoHeaderSize(uint32_t size) {
  return size == 40 || size == 56 || size == 108 || size == 124;
}

bool IsSupportedDepth(uint32_t bits, uint32_t header_size, uint32_t compression) {
  if (compression == kBitFields) return bits == 16 || bits == 32;
  if (header_size == kCoreHeaderSize) return bits == 1 || bits == 4 || bits == 8 || bits == 24;
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The layout stb_image reads: the palette right after the headers, sized by the gap up to the pixels (its core-header
// arithmetic included), and for deeper images the pixels right after the headers.
std::optional<BmpHeader> ParseBmpHeader(std::span<const uint8_t> bytes) {
  ByteCursor in(bytes);
  if (in.U8() != 'B' || in.U8() != 'M') return std::nullopt;
  in.Skip(8);  // file size, reserved
  const uint32_t pixel_offset = in.U32Le();
  const uint32_t header_size = in.U32Le();
  int64_t width = 0;
  int64_t height = 0;
  if (header_size == kCoreHeaderSize) {
    width = in.U16Le();
    height = in.U16Le();
  } else if (IsInfoHeaderSize(header_size)) {
    width = static_cast<int32_t>(in.U32Le());
    height = static_cast<int32_t>(in.U32Le());  // negative for rows stored top to bottom
  } else {
    return std::nullopt;
  }
  const uint32_t planes = in.U16Le();
  const uint32_t bits = in.U16Le();
  const uint32_t compression = header_size == kCoreHeaderSize ? 0 : in.U32Le();
  if (!in.ok() || planes != 1 || (compression != 0 && compression != kBitFields)) return std::nullopt;
  if (!IsSupportedDepth(bits, header_size, compression)) return std::nullopt;
  // Rejecting INT32_MIN keeps its absolute value representable.
  if (width < 1 || height == 0 || height == std::numeric_limits<int32_t>::min()) return std::nullopt;

  BmpHeader header;
  header.size = {static_cast<int32_t>(width), static_cast<int32_t>(std::abs(height))};
  header.bits_per_pixel = bits;
  header.pixel_offset = pixel_offset;
  const bool masks_follow = compression == kBitFields && (header_size == 40 || header_size == 56);
  const uint64_t headers_end = kFileHeaderSize + header_size + (masks_follow ? 12 : 0);
  if (bits <= 8) {
    const int64_t gap = header_size == kCoreHeaderSize ? int64_t{pixel_offset} - kFileHeaderSize - 24
                                                       : int64_t{pixel_offset} - static_cast<int64_t>(headers_end);
    header.palette_entries = gap < 0 ? 0 : static_cast<uint64_t>(header_size == kCoreHeaderSize ? gap / 3 : gap / 4);
    if (header.palette_entries == 0 || header.palette_entries > 256) return std::nullopt;
  } else if (pixel_offset != headers_end) {
    return std::nullopt;
  }
  return header;
}

std::optional<ImageSize> ReadBmpSize(std::span<const uint8_t> bytes) {
  const auto header = ParseBmpHeader(bytes);
  if (!header) return std::nullopt;
  return header->size;
}

uint64_t RowStride(const BmpHeader& header) {
  return (static_cast<uint64_t>(header.size.width) * header.bits_per_pixel + 31) / 32 * 4;
}

// stb_image leaves the palette entries a file does not hold uninitialised, so no pixel may pick one.
bool PaletteIndicesInRange(std::span<const uint8_t> bytes, const BmpHeader& header) {
  const uint32_t bits = header.bits_per_pixel;
  if (header.palette_entries >= (uint64_t{1} << bits)) return true;
  const uint64_t stride = RowStride(header);
  const uint32_t mask = (1u << bits) - 1;
  for (uint64_t y = 0; y < static_cast<uint64_t>(header.size.height); ++y) {
    const uint8_t* row = bytes.data() + header.pixel_offset + y * stride;
    for (uint64_t bit = 0; bit < static_cast<uint64_t>(header.size.width) * bits; bit += bits) {
      const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
      if (index >= header.palette_entries) return false;
    }
  }
  return true;
}

std::optional<ImageBitmap> DecodeBmp(std::span<const uint8_t> bytes) {
  const auto header = ParseBmpHeader(bytes);
  if (!header) return std::nullopt;
  // stb_image reads zeros past the end: every declared row must be there.
  if (header->pixel_offset + RowStride(*header) * static_cast<uint64_t>(header->size.height) > bytes.size()) {
    return std::nullopt;
  }
  if (header->bits_per_pixel <= 8 && !PaletteIndicesInRange(bytes, *header)) return std::nullopt;
  return DecodeWithStb(bytes);
}

}  // namespace

const ImageCodec kBmpCodec{ReadBmpSize, DecodeBmp};

}  // namespace image::detail
