// PNG encoding through stb_image_write's in-memory writer.
#include "foundation/image/PngEncode.h"

#include <stb_image_write.h>

#include "image/detail/PngWriterLimit.h"
#include "image/detail/WriterSink.h"

namespace image {
namespace {

// A row of 4-byte pixels must fit the writer's signed 32-bit stride.
constexpr int32_t kWidthLimit = 536'870'912;

}  // namespace

namespace detail {

bool PngWriterAccepts(int32_t width, int32_t height) {
  constexpr int64_t kFilteredLimit = int64_t{1} << 29;
  return width > 0 && height > 0 && (int64_t{width} * 4 + 1) * int64_t{height} <= kFilteredLimit;
}

}  // namespace detail

std::expected<std::vector<uint8_t>, std::string> EncodePng(const ImageBitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width >= kWidthLimit ||
      bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4) {
    return std::unexpected("the image has no pixels, or not as many as its size needs");
  }
  if (!detail::PngWriterAccepts(bitmap.width, bitmap.height))
    return std::unexpected("could not encode the image as PNG");
  detail::WriterSink sink;
  const int written = stbi_write_png_to_func(&detail::AppendToWriterSink, &sink, bitmap.width, bitmap.height, 4,
                                             bitmap.pixels.data(), bitmap.width * 4);
  if (written == 0 || sink.out_of_memory) return std::unexpected("could not encode the image as PNG");
  return std::move(sink.bytes);
}

}  // namespace image
