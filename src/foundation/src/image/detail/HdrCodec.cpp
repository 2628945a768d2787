// Radiance HDR decoded by stb_image (tone-mapped to 8 bits by it) once its header text and data length are checked
// here.
#include <string_view>

#include "image/detail/ByteCursor.h"
#include "image/detail/ImageCodec.h"
#include "image/detail/StbDecode.h"

namespace image::detail {
namespace {

// stb_image cuts longer header lines, and stops comparing at a NUL; refusing both keeps its reading the same as ours.
constexpr size_t kMaxLineLength = 1022;
constexpr size_t kMaxSideDigits = 9;
// Narrower scanlines are stored flat, 4 bytes a pixel; wider ones (within our limit) may start with 2, 2 and the
// 15-bit width, then hold each channel as runs (count above 128, then the value) and literal stretches.
constexpr uint64_t kMinEncodedWidth = 8;
constexpr uint32_t kRunFlag = 128;

struct HdrHeader {
  ImageSize size;
  uint64_t pixels_offset = 0;
};

class LineReader {
 public:
  explicit LineReader(std::span<const uint8_t> bytes)
      : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

  // The next line without its '\n'; nothing when there is none, or it is too long or holds a NUL.
  std::optional<std::string_view> Next() {
    const size_t end = text_.find('\n', offset_);
    if (end == std::string_view::npos || end - offset_ > kMaxLineLength) return std::nullopt;
    const std::string_view line = text_.substr(offset_, end - offset_);
    if (line.find('\0') != std::string_view::npos) return std::nullopt;
    offset_ = end + 1;
    return line;
  }

  [[nodiscard]] size_t Offset() const { return offset_; }

 private:
  std::string_view text_;
  size_t offset_ = 0;
};

// Strips a positive decimal number of at most kMaxSideDigits digits from the front of `text`.
std::optional<int32_t> TakeSide(std::string_view& text) {
  size_t digits = 0;
  int32_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (++digits > kMaxSideDigits) return std::nullopt;
    value = value * 10 + (text[digits - 1] - '0');
  }
  text.remove_prefix(digits);
  if (value == 0) return std::nullopt;
  return value;
}

// "-Y <height> +X <width>", the only orientation stb_image reads; stricter than its own parsing.
std::optional<ImageSize> ParseResolution(std::string_view line) {
  if (!line.starts_with("-Y ")) return std::nullopt;
  line.remove_prefix(3);
  const auto height = TakeSide(line);
  if (!height || !line.starts_with(' ')) return std::nullopt;
  while (line.starts_with(' ')) line.remove_prefix(1);
  if (!line.starts_with("+X ")) return std::nullopt;
  line.remove_prefix(3);
  const auto width = TakeSide(line);
  if (!width || !line.empty()) return std::nullopt;
  return ImageSize{*width, *height};
}

std::optional<HdrHeader> ParseHdrHeader(std::span<const uint8_t> bytes) {
  LineReader lines(bytes);
  const auto magic = lines.Next();
  if (!magic || (*magic != "#?RADIANCE" && *magic != "#?RGBE")) return std::nullopt;
  bool rgbe = false;
  for (auto line = lines.Next(); line; line = lines.Next()) {
    if (line->empty()) {
      const auto resolution = lines.Next();
      if (!rgbe || !resolution) return std::nullopt;
      const auto size = ParseResolution(*resolution);
      if (!size) return std::nullopt;
      return HdrHeader{*size, lines.Offset()};
    }
    rgbe = rgbe || *line == "FORMAT=32-bit_rle_rgbe";
  }
  return std::nullopt;
}

std::optional<ImageSize> ReadHdrSize(std::span<const uint8_t> bytes) {
  const auto header = ParseHdrHeader(bytes);
  if (!header) return std::nullopt;
  return header->size;
}

// Walks the pixel data the way stb_image reads it. stb_image reads zeros past the end, and spins forever on a
// run-length scanline that the data ends inside of, so every byte it will read must be there.
bool HdrPixelsComplete(std::span<const uint8_t> bytes, const HdrHeader& header) {
  const auto width = static_cast<uint64_t>(header.size.width);
  const auto height = static_cast<uint64_t>(header.size.height);
  ByteCursor in(bytes, header.pixels_offset);
  if (width < kMinEncodedWidth) {
    in.Skip(4 * width * height);
    return in.ok();
  }
  for (uint64_t row = 0; row < height; ++row) {
    const uint32_t first = in.U8();
    const uint32_t second = in.U8();
    const uint32_t width_high = in.U8();
    if (first != 2 || second != 2 || (width_high & 0x80) != 0) {
      // Not encoded after all: stb_image reads the rest of the image, from its second pixel, 4 bytes a pixel.
      in.Skip(1 + 4 * (width * height - 1));
      return in.ok();
    }
    if ((width_high << 8 | in.U8()) != width) return false;
    for (int channel = 0; channel < 4; ++channel) {
      for (uint64_t filled = 0; filled < width && in.ok();) {
        const uint32_t count = in.U8();
        const uint64_t pixels = count > kRunFlag ? count - kRunFlag : count;
        if (pixels > width - filled) return false;
        in.Skip(count > kRunFlag ? 1 : count);
        filled += pixels;
      }
    }
  }
  return in.ok();
}

std::optional<ImageBitmap> DecodeHdr(std::span<const uint8_t> bytes) {
  const auto header = ParseHdrHeader(bytes);
  if (!header || !HdrPixelsComplete(bytes, *header)) return std::nullopt;
  return DecodeWithStb(bytes);
}

}  // namespace

const ImageCodec kHdrCodec{ReadHdrSize, DecodeHdr};

}  // namespace image::detail
