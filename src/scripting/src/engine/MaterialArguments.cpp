// Reading colours, textures, map kinds and map images from script arguments, refusing malformed ones.
#include "engine/MaterialArguments.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/image/ImageDecode.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Other formats the image reader knows (BMP, GIF, TGA and more) are refused: exports and renderers take only these.
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

bool HasSignature(std::span<const uint8_t> bytes, std::span<const uint8_t> signature) {
  // The length is compared first because taking `first` of a span shorter than the signature is
  // undefined.
  return bytes.size() >= signature.size() && std::ranges::equal(bytes.first(signature.size()), signature);
}

bool IsImageByteCount(size_t count) {
  // Exactly 32 MiB still passes, and an empty image is refused.
  return count >= 1 && count <= kMaxImageBytes;
}

}  // namespace

bool IsPngOrJpeg(std::span<const uint8_t> bytes) {
  // The signature is tested before the image reader is asked, since that reader would also accept
  // the other formats. The right leading bytes alone are not enough: a header that yields no size
  // is refused below.
  if (!HasSignature(bytes, kPngSignature) && !HasSignature(bytes, kJpegSignature)) return false;
  return image::ReadImageSize(bytes).has_value();
}

model::Color ReadColor(const Call& call, size_t index) {
  const std::vector<double> rgba = call.GetNumbers(index, 4);
  for (const double component : rgba) {
    // The range is written as a negated test so that NaN, which fails every comparison, is refused
    // too. Both 0 and 1 pass.
    if (!(component >= 0.0 && component <= 1.0)) {
      throw ScriptException(ScriptException::kRangeError, "Color components must be from 0 to 1");
    }
  }
  return {static_cast<float>(rgba[0]), static_cast<float>(rgba[1]), static_cast<float>(rgba[2]),
          static_cast<float>(rgba[3])};
}

std::optional<model::ImageTexture> ReadTextureArguments(const Call& call, size_t index) {
  // The image argument alone decides: when it is null, the width and height are not even read.
  if (call.IsNull(index)) return std::nullopt;
  model::ImageTexture texture;
  texture.image = call.GetBytes(index);
  texture.width = call.GetNumber(index + 1);
  texture.height = call.GetNumber(index + 2);
  // Infinity is greater than zero, so it needs the separate finite test.
  const auto positive = [](double size) { return std::isfinite(size) && size > 0.0; };
  if (!IsImageByteCount(texture.image.size()) || !positive(texture.width) || !positive(texture.height)) {
    throw ScriptException(ScriptException::kRangeError, "Textures need a positive size and an image of at most 32 MiB");
  }
  if (!IsPngOrJpeg(texture.image))
    throw ScriptException(ScriptException::kRangeError, "Texture images must be PNG or JPEG files");
  return texture;
}

model::MaterialMapKind ReadMaterialMapKind(const Call& call) {
  const double kind = call.GetNumber(1);
  // The range is checked before the casts, because converting NaN, a negative or a too large
  // double to an unsigned integer is undefined. With four kinds, 3.9 becomes 3, while 4 and -0.5
  // are refused.
  if (!(kind >= 0.0 && kind < model::kMaterialMapKindCount))
    throw ScriptException(ScriptException::kRangeError, "Unknown material map");
  return static_cast<model::MaterialMapKind>(static_cast<uint32_t>(kind));
}

std::optional<std::vector<uint8_t>> ReadMapImage(const Call& call) {
  if (call.IsNull(2)) return std::nullopt;
  std::vector<uint8_t> image = call.GetBytes(2);
  // Only null means no image: an empty byte array fails here.
  if (!IsImageByteCount(image.size()))
    throw ScriptException(ScriptException::kRangeError, "Map images must be at most 32 MiB");
  if (!IsPngOrJpeg(image)) throw ScriptException(ScriptException::kRangeError, "Map images must be PNG or JPEG files");
  return image;
}

}  // namespace scripting::detail
