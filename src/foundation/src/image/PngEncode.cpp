// PNG encoding through stb_image_write's in-memory writer.
#include "foundation/image/PngEncode.h"

#include <stb_image_write.h>

#include <new>

namespace image {
namespace {

// A row of 4-byte pixels must fit the writer's signed 32-bit stride.
constexpr int32_t kWidthLimit = 536'870'912;

struct PngSink {
  std::vector<uint8_t> bytes;
  bool out_of_memory = false;
};

// Called from C code: nothing may escape it, so a failed allocation is recorded instead.
void AppendToSink(void* context, void* data, int size) {
  auto* sink = static_cast<PngSink*>(context);
  if (sink->out_of_memory || size < 0) return;
  try {
    const auto* begin = static_cast<const uint8_t*>(data);
    sink->bytes.insert(sink->bytes.end(), begin, begin + size);
  } catch (const std::bad_alloc&) {
    sink->out_of_memory = true;
  }
}

}  // namespace

namespace detail {

bool PngWriterAccepts(int32_t width, int32_t height) {
  constexpr int64_t kFilteredLimit = int64_t{1} << 29;
  return width > 0 && height > 0 && (int64_t{width} * 4 + 1) * int64_t{height} <= kFilteredLimit;
}

}  // namespace detail

std::expected<std::vector<uint8_t>, std::string> EncodePng(const drawing::ImageBitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width >= kWidthLimit ||
      bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4) {
    return std::unexpected("the image has no pixels, or not as many as its size needs");
  }
  if (!detail::PngWriterAccepts(bitmap.width, bitmap.height))
    return std::unexpected("could not encode the image as PNG");
  PngSink sink;
  const int written = stbi_write_png_to_func(&AppendToSink, &sink, bitmap.width, bitmap.height, 4, bitmap.pixels.data(),
                                             bitmap.width * 4);
  if (written == 0 || sink.out_of_memory) return std::unexpected("could not encode the image as PNG");
  return std::move(sink.bytes);
}

}  // namespace image
