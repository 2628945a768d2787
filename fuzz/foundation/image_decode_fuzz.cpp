// Image files arrive from users, models, plugins and scripts: every format the decoder sniffs is reachable.
#include <cstdint>
#include <span>

#include "foundation/image/ImageDecode.h"
#include "foundation/image/ImagePixels.h"

namespace {

// Larger images are legitimate but take seconds to decode under the sanitizers, time better spent on other inputs;
// the unit tests decode the largest sizes.
constexpr int64_t kMaxFuzzedPixels = int64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto size_read = image::ReadImageSize(bytes);
  if (size_read && (size_read->width < 1 || size_read->height < 1)) __builtin_trap();
  if (size_read && int64_t{size_read->width} * size_read->height > kMaxFuzzedPixels) return 0;
  const auto decoded = image::DecodeRgba8(bytes);
  if (!decoded) return 0;

  // A decoded image is what its header promised, within the limit, with every pixel present.
  const auto& bitmap = *decoded;
  if (!size_read || size_read->width != bitmap.width || size_read->height != bitmap.height) __builtin_trap();
  if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > image::kMaxDecodeSide ||
      bitmap.height > image::kMaxDecodeSide) {
    __builtin_trap();
  }
  if (bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4) {
    __builtin_trap();
  }
  static_cast<void>(image::HasTransparency(bitmap));
  const auto preview = image::DownscaleToFit(bitmap, 64);
  if (preview.width > 64 || preview.height > 64) __builtin_trap();
  return 0;
}
