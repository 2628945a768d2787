// Material, colour and image lookups of the scene builders.
#include "openskp/SceneLookups.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "records/detail/RawParsed.h"

namespace openskp {

// Resolves the id to a name, then looks for that name among the material names and, failing that,
// among the folders. The result is null when there is no id, the id has no name, or neither table
// knows the name.
std::shared_ptr<RawMaterial> material_by_id(const RawParsed& parsed, std::optional<int64_t> id) {
  if (!id) return nullptr;
  const auto name = parsed.material_names.find(*id);
  if (name == parsed.material_names.end()) return nullptr;
  if (const auto hit = parsed.materials_by_name.find(name->second); hit != parsed.materials_by_name.end()) {
    return hit->second;
  }
  if (const auto hit = parsed.materials_by_folder.find(name->second); hit != parsed.materials_by_folder.end()) {
    return hit->second;
  }
  return nullptr;
}

std::optional<SceneColour> material_colour(const std::shared_ptr<RawMaterial>& material) {
  if (!material) return std::nullopt;
  const double alpha = static_cast<double>(std::clamp(material->alpha, 0, 255));
  // A NaN opacity reads as opaque, as the conversion reads it; clamped it would stay NaN, which no integer holds.
  const double opacity = std::isnan(material->opacity) ? 1.0 : std::clamp(material->opacity, 0.0, 1.0);
  // Alpha and opacity multiply, so alpha 128 at opacity 0.5 gives 64. Both are clamped first,
  // which keeps the result within 0 to 255.
  return SceneColour{material->red, material->green, material->blue,
                     static_cast<int32_t>(std::round(alpha / 255.0 * opacity * 255.0))};
}

// A layer colour is opaque in each case; an unknown layer gets a mid grey.
SceneColour layer_colour(const RawParsed& parsed, const std::string& layer) {
  const auto colour = parsed.layer_colors.find(layer);
  if (colour == parsed.layer_colors.end()) return {136, 136, 136, 255};
  return {colour->second.red, colour->second.green, colour->second.blue, 255};
}

std::optional<std::string> image_mime_type(const std::vector<uint8_t>& bytes) {
  static constexpr std::array<uint8_t, 3> kJpeg{0xFF, 0xD8, 0xFF};
  static constexpr std::array<uint8_t, 8> kPng{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // The size is checked first because std::equal reads as many bytes as the signature has,
  // whatever the length of the image.
  if (bytes.size() > 2 && std::equal(kJpeg.begin(), kJpeg.end(), bytes.begin())) return "image/jpeg";
  if (bytes.size() > 7 && std::equal(kPng.begin(), kPng.end(), bytes.begin())) return "image/png";
  return std::nullopt;
}

}  // namespace openskp
