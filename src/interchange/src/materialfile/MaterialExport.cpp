// A model material as a material file: recognising one the model already has, building the record, writing it.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundation/files/AtomicFile.h"
#include "interchange/FileName.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "interchange/materialfile/MaterialTransfer.h"
#include "model/MaterialMap.h"

namespace materialfile {
namespace {

// The tolerance is relative above 1 and absolute below: a reference of 200 allows a difference of
// 2e-7, one of 0.5 allows 1e-9. A NaN on either side is never equal.
bool NearlyEqual(double value, double reference) {
  return std::abs(value - reference) <= 1e-9 * std::max(std::abs(reference), 1.0);
}

// ".png" for bytes that begin like a PNG signature, ".jpg" for anything else.
std::string_view ImageExtension(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 0x50 ? ".png" : ".jpg";
}

std::array<float, 4> ToArray(const model::Color& color) {
  return {color.red, color.green, color.blue, color.alpha};
}

}  // namespace

bool MaterialMatchesFile(const model::Material& material, const MaterialFile& file) {
  return MaterialMatchesFile(material.GetName(), material.GetColor(), material.GetTexture().get(), file);
}

// Only the name, colour and base image with its size decide; finish, maps and credit take no part,
// so materials that differ just in those match the same file.
bool MaterialMatchesFile(std::string_view name, const model::Color& color, const model::ImageTexture* texture,
                         const MaterialFile& file) {
  if (name != file.name || ToArray(color) != file.color) return false;
  // With an image missing on either side, the two match only if both lack one. Past this line both
  // pointers can be followed.
  if (!texture || !file.image) return !texture && !file.image;
  // Image bytes must be identical, while sizes may differ by rounding.
  return texture->image == file.image->data && NearlyEqual(texture->width, file.image->width) &&
         NearlyEqual(texture->height, file.image->height);
}

// The material's id, category, tags and thumbnail aren't set here and keep the record's defaults.
MaterialFile MaterialFileFromMaterial(const model::Material& material) {
  MaterialFile file;
  file.name = material.GetName();
  // ReadDescription refuses a file without a name, so an unnamed material gets one here.
  if (file.name.empty()) file.name = "Material";
  file.color = ToArray(material.GetColor());
  const model::MaterialFinish finish = material.GetFinish();
  file.metallic = finish.metallic;
  file.roughness = finish.roughness;
  if (const auto texture = material.GetTexture()) {
    file.image = Image{.file = fmt::format("image{}", ImageExtension(texture->image)),
                       .data = texture->image,
                       .width = texture->width,
                       .height = texture->height};
  }
  // The same number serves as the model's map kind, the index into the record's maps and the index
  // into kMapSlotKeys, so all three must keep one order.
  for (uint32_t kind = 0; kind < model::kMaterialMapKindCount; ++kind) {
    if (const auto map = material.GetMap(static_cast<model::MaterialMapKind>(kind))) {
      file.maps[kind] =
          Map{.file = fmt::format("{}{}", kMapSlotKeys[kind], ImageExtension(map->image)), .data = map->image};
    }
  }
  file.credit = GetMaterialCredit(material);
  return file;
}

std::expected<void, std::string> ExportMaterialFile(const model::Material& material,
                                                    const std::filesystem::path& path) {
  // Checked before the material's getters are called to build the record.
  if (!material.IsValid()) return std::unexpected("The material was removed before it could be exported.");
  // The whole archive is built in memory first, so a failure here leaves a file already at the
  // path untouched.
  const auto bytes = WriteMaterialFile(MaterialFileFromMaterial(material));
  if (!bytes) return std::unexpected(bytes.error());
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!files::ReplaceFileAtomically(path, text)) {
    return std::unexpected(fmt::format("Could not write {}.", interchange::DisplayFileName(path)));
  }
  return {};
}

// The credit travels with the material as JSON text under "@credit". Text that doesn't parse
// counts as no credit, so it can't stop an export.
Credit GetMaterialCredit(const model::Material& material) {
  const std::optional<std::string> text = material.GetPluginData("@credit");
  if (!text) return {};
  return ParseCredit(*text).value_or(Credit{});
}

}  // namespace materialfile
