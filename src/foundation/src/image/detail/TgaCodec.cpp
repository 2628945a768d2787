// TGA (true-colour, grey and colour-mapped, raw or run-length encoded) decoded by stb_image once its header and data
// length are checked here. TGA has no signature: these checks are also what recognises it.
#include <algorithm>

#include "image/detail/ByteCursor.h"
#include "image/detail/ImageCodec.h"
#include "image/detail/StbDecode.h"

namespace image::detail {
namespace {

constexpr uint64_t kHeaderSize = 18;
constexpr uint32_t kRepeatFlag = 0x80;

struct TgaHeader {
  ImageSize size;
  bool run_length_encoded = false;
  // Where stb_image starts reading pixels: after the id field and, for a colour map, the colour map.
  uint64_t pixels_offset = 0;
  // Per stored pixel: a colour, or a colour-map index.
  uint64_t bytes_per_pixel = 0;
};

uint64_t BytesFor(uint32_t bits) {
  return (bits + 7) / 8;
}

bool IsColourDepth(uint32_t bits) {
  return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Accepts what stb_image's own TGA test accepts, plus a non-empty colour map where one is used, and lays the file out
// as stb_image reads it (which takes the colour map's first index for a count of bytes to skip).
std::optional<TgaHeader> ParseTgaHeader(std::span<const uint8_t> bytes) {
  ByteCursor in(bytes);
  const uint32_t id_length = in.U8();
  const uint32_t map_type = in.U8();
  const uint32_t image_type = in.U8();
  const uint32_t map_first = in.U16Le();
  const uint32_t map_length = in.U16Le();
  const uint32_t map_entry_bits = in.U8();
  in.Skip(4);  // origin
  const uint32_t width = in.U16Le();
  const uint32_t height = in.U16Le();
  const uint32_t bits = in.U8();
  if (!in.ok() || width == 0 || height == 0 || !IsColourDepth(bits)) return std::nullopt;

  TgaHeader header;
  header.size = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
  header.run_length_encoded = image_type >= 8;
  header.bytes_per_pixel = BytesFor(bits);
  header.pixels_offset = kHeaderSize + id_length;
  if (map_type == 1) {
    if (image_type != 1 && image_type != 9) return std::nullopt;
    if (!IsColourDepth(map_entry_bits) || (bits != 8 && bits != 16) || map_length == 0) return std::nullopt;
    header.pixels_offset += map_first + uint64_t{map_length} * BytesFor(map_entry_bits);
  } else if (map_type == 0) {
    if (image_type != 2 && image_type != 3 && image_type != 10 && image_type != 11) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return header;
}

std::optional<ImageSize> ReadTgaSize(std::span<const uint8_t> bytes) {
  const auto header = ParseTgaHeader(bytes);
  if (!header) return std::nullopt;
  return header->size;
}

// stb_image reads zeros past the end, so a header alone would decode: every byte it will read must be there. Packets
// of up to 128 pixels hold either one pixel to repeat or each pixel in turn, and the last may reach past the image.
bool TgaPixelsComplete(std::span<const uint8_t> bytes, const TgaHeader& header) {
  const uint64_t pixels = static_cast<uint64_t>(header.size.width) * static_cast<uint64_t>(header.size.height);
  ByteCursor in(bytes);
  in.Skip(header.pixels_offset);
  if (!header.run_length_encoded) {
    in.Skip(pixels * header.bytes_per_pixel);
    return in.ok();
  }
  for (uint64_t left = pixels; left > 0 && in.ok();) {
    const uint32_t packet = in.U8();
    const uint64_t count = std::min<uint64_t>(1 + (packet & 0x7F), left);
    in.Skip((packet & kRepeatFlag) != 0 ? header.bytes_per_pixel : count * header.bytes_per_pixel);
    left -= count;
  }
  return in.ok();
}

std::optional<ImageBitmap> DecodeTga(std::span<const uint8_t> bytes) {
  const auto header = ParseTgaHeader(bytes);
  if (!header || !TgaPixelsComplete(bytes, *header)) return std::nullopt;
  return DecodeWithStb(bytes);
}

}  // namespace

const ImageCodec kTgaCodec{ReadTgaSize, DecodeTga};

}  // namespace image::detail
