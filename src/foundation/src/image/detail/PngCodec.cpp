// PNG through libpng: the probe reads the signature and header chunk only; decoding expands every colour type and bit
// depth (palette, grey, grey and alpha, 16-bit, tRNS transparency, interlaced) to 8-bit RGBA.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "image/detail/ImageCodec.h"

namespace image::detail {
namespace {

// Signature, then the header chunk: length, type, 13 bytes of fields, CRC.
constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;
constexpr size_t kHeaderTypeOffset = 8 + 4;

struct PngSource {
  std::span<const uint8_t> bytes;
  size_t offset = 0;
  // libpng asked for bytes the source does not have.
  bool overrun = false;
};

void ReadFromSource(png_structp png, png_bytep out, size_t length) {
  auto& source = *static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source.bytes.size() - source.offset) {
    source.overrun = true;
    png_error(png, "read past the end of the data");
  }
  std::memcpy(out, source.bytes.data() + source.offset, length);
  source.offset += length;
}

// libpng's default handlers print to stderr; errors come back through the jump set by RunGuarded.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// Owns libpng's reader state and destroys it however reading ended.
class PngReader {
 public:
  explicit PngReader(std::span<const uint8_t> bytes) : source_{bytes} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png_ == nullptr) return;
    info_ = png_create_info_struct(png_);
    png_set_read_fn(png_, &source_, ReadFromSource);
    // libpng refuses sides above a million by default; we want to report any legal size and refuse it ourselves.
    png_set_user_limits(png_, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }

  [[nodiscard]] bool ok() const { return info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }
  const PngSource& source() const { return source_; }

  // Runs `step`, which calls libpng; false when libpng reported an error. A longjmp skips destructors, so `step` must
  // not own anything that needs destroying.
  template <typename Step>
  bool RunGuarded(Step&& step) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    step();
    return true;
  }

 private:
  PngSource source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

ImageSize SizeOf(const PngReader& reader) {
  return {static_cast<int32_t>(png_get_image_width(reader.png(), reader.info())),
          static_cast<int32_t>(png_get_image_height(reader.png(), reader.info()))};
}

std::optional<ImageSize> ReadPngSize(std::span<const uint8_t> bytes) {
  // Offered only the signature and the header chunk, libpng asks for more once it has checked and accepted them.
  PngReader reader(bytes.first(std::min(bytes.size(), kHeaderEnd)));
  if (!reader.ok()) return std::nullopt;
  const bool read_all = reader.RunGuarded([&] { png_read_info(reader.png(), reader.info()); });
  const PngSource& source = reader.source();
  if (read_all || !source.overrun || source.offset != kHeaderEnd) return std::nullopt;
  // libpng passes over an unknown chunk in the header's place: the chunk it accepted must be the header.
  const std::string_view first_chunk_type(reinterpret_cast<const char*>(bytes.data()) + kHeaderTypeOffset, 4);
  if (first_chunk_type != "IHDR") return std::nullopt;
  return SizeOf(reader);
}

void ExpandToRgba8(png_structp png) {
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8 bits, tRNS to an alpha channel
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // only where no alpha channel came from the steps above
  png_set_interlace_handling(png);
}

std::optional<ImageBitmap> DecodePng(std::span<const uint8_t> bytes) {
  PngReader reader(bytes);
  if (!reader.ok()) return std::nullopt;
  png_structp png = reader.png();
  png_infop info = reader.info();
  ImageBitmap bitmap;
  std::vector<png_bytep> rows;
  const bool decoded = reader.RunGuarded([&] {
    png_read_info(png, info);
    const ImageSize size = SizeOf(reader);
    ExpandToRgba8(png);
    png_read_update_info(png, info);
    const size_t row_bytes = static_cast<size_t>(size.width) * 4;
    if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "not expanded to 8-bit RGBA");

    bitmap.width = size.width;
    bitmap.height = size.height;
    bitmap.pixels.resize(row_bytes * static_cast<size_t>(size.height));
    rows.resize(static_cast<size_t>(size.height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = bitmap.pixels.data() + y * row_bytes;
    png_read_image(png, rows.data());
  });
  if (!decoded) return std::nullopt;
  return bitmap;
}

}  // namespace

const ImageCodec kPngCodec{ReadPngSize, DecodePng};

}  // namespace image::detail
