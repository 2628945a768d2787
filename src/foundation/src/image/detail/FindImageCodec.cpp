// Choosing a format by the signature at the start of the bytes.
#include <string_view>

#include "image/detail/ImageCodec.h"

namespace image::detail {
namespace {

struct Signature {
  std::string_view magic;
  const ImageCodec* codec;
};

// No signature is a prefix of another, and none can start a TGA header (its second byte is 0 or 1), so stb_image,
// which tests the formats in its own order, always takes the bytes for the format whose checks they passed here.
constexpr std::string_view kPngMagic("\x89PNG\r\n\x1a\n", 8);
constexpr Signature kSignatures[] = {
    {kPngMagic, &kPngCodec},          {"\xFF\xD8", &kJpegCodec}, {"BM", &kBmpCodec},
    {"GIF87a", &kGifCodec},           {"GIF89a", &kGifCodec},    {"8BPS", &kPsdCodec},
    {"\x53\x80\xF6\x34", &kPicCodec}, {"P5", &kPnmCodec},        {"P6", &kPnmCodec},
    {"#?RADIANCE\n", &kHdrCodec},     {"#?RGBE\n", &kHdrCodec},
};

}  // namespace

const ImageCodec& FindImageCodec(std::span<const uint8_t> bytes) {
  const std::string_view start(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const Signature& signature : kSignatures) {
    if (start.starts_with(signature.magic)) return *signature.codec;
  }
  return kTgaCodec;
}

}  // namespace image::detail
