// JPEG encoding through stb_image_write's in-memory writer.
#include "foundation/image/JpegEncode.h"

#include <stb_image_write.h>

#include <algorithm>

#include "image/detail/WriterSink.h"

namespace image {

std::expected<std::vector<uint8_t>, std::string> EncodeJpeg(const ImageBitmap& bitmap, int32_t quality) {
  if (bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4) {
    return std::unexpected("the image has no pixels, or not as many as its size needs");
  }
  // The writer reads quality 0 as its default of 90, so clamp before it sees the value.
  detail::WriterSink sink;
  const int written = stbi_write_jpg_to_func(&detail::AppendToWriterSink, &sink, bitmap.width, bitmap.height, 4,
                                             bitmap.pixels.data(), std::clamp(quality, 1, 100));
  if (written == 0 || sink.out_of_memory) return std::unexpected("could not encode the image as JPEG");
  return std::move(sink.bytes);
}

}  // namespace image
