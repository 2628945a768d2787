// Binary PGM ("P5") and PPM ("P6") decoded here: any maxval up to 65535, samples scaled to 8 bits.
#include <string_view>

#include "image/detail/ImageCodec.h"

namespace image::detail {
namespace {

// The size probe and the decoder share one header parse, so a size is reported only for a header
// the decoder also accepts. That parse moves a single offset forward through width, height and
// maxval, then over one separator byte, and where it stops is where the samples begin. The decoder
// checks that enough sample bytes follow before it allocates its output, then writes four bytes
// per pixel with alpha at 255.
constexpr uint32_t kMaxSample = 65535;
// Ten digits cover every 32-bit value and keep the 64-bit accumulator far from overflow. Leading
// zeros count towards the ten.
constexpr size_t kMaxDigits = 10;

struct PnmHeader {
  ImageSize size;
  int channels = 0;
  uint32_t maxval = 0;
  size_t pixels_offset = 0;
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class HeaderReader {
 public:
  explicit HeaderReader(std::span<const uint8_t> bytes)
      : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()), offset_(2) {}

  // The next decimal number after whitespace and '#' comments, or nothing when there is none or it exceeds `limit`.
  std::optional<uint32_t> Number(uint32_t limit) {
    SkipSpaceAndComments();
    uint64_t value = 0;
    size_t digits = 0;
    for (; offset_ < text_.size() && text_[offset_] >= '0' && text_[offset_] <= '9'; ++offset_) {
      if (++digits > kMaxDigits) return std::nullopt;
      value = value * 10 + static_cast<uint64_t>(text_[offset_] - '0');
    }
    if (digits == 0 || value > limit) return std::nullopt;
    return static_cast<uint32_t>(value);
  }

  // The single whitespace byte that separates the header from the samples.
  bool SkipSeparator() {
    // Exactly one byte is consumed, because a first sample of 10 or 32 would also look like
    // whitespace.
    if (offset_ >= text_.size() || !IsSpace(text_[offset_])) return false;
    ++offset_;
    return true;
  }

  [[nodiscard]] size_t Offset() const { return offset_; }

 private:
  void SkipSpaceAndComments() {
    while (offset_ < text_.size()) {
      if (IsSpace(text_[offset_])) {
        // A comment's line ending is left for this branch to consume.
        ++offset_;
      } else if (text_[offset_] == '#') {
        while (offset_ < text_.size() && text_[offset_] != '\n' && text_[offset_] != '\r') ++offset_;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  size_t offset_;
};

// The codec was chosen by the "P5" or "P6" signature.
std::optional<PnmHeader> ParsePnmHeader(std::span<const uint8_t> bytes) {
  HeaderReader in(bytes);
  const auto width = in.Number(INT32_MAX);
  const auto height = in.Number(INT32_MAX);
  const auto maxval = in.Number(kMaxSample);
  if (!width || !height || !maxval || *width == 0 || *height == 0 || *maxval == 0 || !in.SkipSeparator()) {
    return std::nullopt;
  }
  // Reading bytes[1] is in range here, since a successful parse has gone past both signature
  // bytes.
  return PnmHeader{
      {static_cast<int32_t>(*width), static_cast<int32_t>(*height)}, bytes[1] == '6' ? 3 : 1, *maxval, in.Offset()};
}

std::optional<ImageSize> ReadPnmSize(std::span<const uint8_t> bytes) {
  const auto header = ParsePnmHeader(bytes);
  if (!header) return std::nullopt;
  return header->size;
}

std::optional<ImageBitmap> DecodePnm(std::span<const uint8_t> bytes) {
  const auto header = ParsePnmHeader(bytes);
  if (!header) return std::nullopt;
  const size_t sample_bytes = header->maxval > 255 ? 2 : 1;
  const size_t pixel_count = static_cast<size_t>(header->size.width) * static_cast<size_t>(header->size.height);
  const size_t channels = static_cast<size_t>(header->channels);
  const std::span<const uint8_t> samples = bytes.subspan(header->pixels_offset);
  // Dividing the available bytes avoids overflowing a product of header values. A 2 by 1 P6 image
  // with 5 one-byte samples gives 5 / 1 / 3 = 1 pixel, below 2, and is refused; surplus bytes are
  // ignored.
  if (samples.size() / sample_bytes / channels < pixel_count) return std::nullopt;

  // Samples above maxval are out of range; they count as full intensity.
  const auto to_8_bits = [&](size_t index) {
    const uint32_t raw =
        sample_bytes == 2 ? uint32_t{samples[2 * index]} << 8 | samples[2 * index + 1] : samples[index];
    const uint32_t sample = raw < header->maxval ? raw : header->maxval;
    // Adding half of maxval rounds to nearest: sample 7 of maxval 15 gives (1785 + 7) / 15 = 119.
    // The largest numerator, 65535 * 255 + 32767, fits in 32 bits.
    return static_cast<uint8_t>((sample * 255 + header->maxval / 2) / header->maxval);
  };
  ImageBitmap bitmap{header->size.width, header->size.height, std::vector<uint8_t>(pixel_count * 4)};
  for (size_t pixel = 0; pixel < pixel_count; ++pixel) {
    uint8_t* out = bitmap.pixels.data() + 4 * pixel;
    for (size_t c = 0; c < 3; ++c) out[c] = to_8_bits(pixel * channels + (channels == 3 ? c : 0));
    out[3] = 255;
  }
  return bitmap;
}

}  // namespace

const ImageCodec kPnmCodec{ReadPnmSize, DecodePnm};

}  // namespace image::detail
