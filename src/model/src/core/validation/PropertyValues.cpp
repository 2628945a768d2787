// The values that materials, layers and paint accept.
#include "core/validation/detail/PropertyValues.h"

#include <cmath>

namespace model::detail {

// Pure predicates over colours, image byte counts and texture sizes; NaN fails the numeric ranges
// here, since an ordered comparison with it is false.
bool IsUnitInterval(double value) {
  return value >= 0.0 && value <= 1.0;
}

bool IsNormalizedColor(const Color& color) {
  return IsUnitInterval(color.red) && IsUnitInterval(color.green) && IsUnitInterval(color.blue) &&
         IsUnitInterval(color.alpha);
}

bool IsUsableImageSize(const std::vector<uint8_t>& image) {
  return !image.empty() && image.size() <= kMaxMaterialImageBytes;
}

bool IsUsableTexture(const ImageTexture& texture) {
  // Infinity is greater than zero, so the sign test alone would let it through.
  const auto positive = [](double size) { return std::isfinite(size) && size > 0.0; };
  return IsUsableImageSize(texture.image) && positive(texture.width) && positive(texture.height);
}

}  // namespace model::detail
