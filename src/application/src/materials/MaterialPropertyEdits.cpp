// Checking and applying the material editor's texture, finish and map edits and the creation of new materials.
#include "application/materials/MaterialPropertyEdits.h"

#include <algorithm>
#include <utility>

#include "application/edits/ColorCheck.h"
#include "application/materials/MaterialEdits.h"
#include "detail/ModelEdits.h"
#include "model/ImageTexture.h"
#include "model/MaterialMap.h"
#include "model/Model.h"

namespace application {
namespace {

using detail::Failed;

// Pairs a check with an apply step for each kind of edit. The checks for existing materials
// validate the action and return whether it would change anything, and the apply functions then
// write the values inside one named operation. The apply functions do not validate again, so the
// matching check has to succeed first. The Differs helpers decide what counts as a change,
// treating an absent image as a value of its own.
bool IsValidMapImage(const std::vector<uint8_t>& image) {
  return !image.empty() && image.size() <= kMaxMaterialMapBytes;
}

// A kind without an image passes, because it is not part of the edit. One image that is given but
// empty or too large refuses the whole set.
std::expected<void, document::DocumentError> CheckMapImages(const MaterialMapImages& maps) {
  const bool valid = std::ranges::all_of(maps, [](const auto& image) { return !image || IsValidMapImage(*image); });
  if (!valid) return std::unexpected(Failed("Invalid material map image"));
  return {};
}

// If either side is missing, they differ exactly when the other is present: nothing stored against
// no image gives false, a stored map against no image gives true. With both present the bytes
// decide, so equal bytes in another buffer count as unchanged.
bool MapDiffers(const model::Material& material, uint32_t kind, const std::optional<std::vector<uint8_t>>& image) {
  const std::shared_ptr<const model::MaterialMap> stored = material.GetMap(static_cast<model::MaterialMapKind>(kind));
  if (!stored || !image) return (stored != nullptr) != image.has_value();
  return stored->image != *image;
}

// Follows the same rule as MapDiffers for a missing side, so no texture in the action differs from
// a stored one and leads to its removal. The same bytes with another width or height also count as
// a change.
bool TextureDiffers(const model::Material& material, const std::optional<MaterialTexture>& texture) {
  const std::shared_ptr<const model::ImageTexture> stored = material.GetTexture();
  if (!stored || !texture) return (stored != nullptr) != texture.has_value();
  return stored->image != texture->image || stored->width != texture->width || stored->height != texture->height;
}

// An absent texture stays absent, which is how EditMaterialTexture asks SetTexture to take the
// texture away.
std::optional<model::ImageTexture> ToImageTexture(const std::optional<MaterialTexture>& texture) {
  if (!texture) return std::nullopt;
  return model::ImageTexture{texture->image, texture->width, texture->height};
}

// Only the maps the action gives are set; the others stay as they are.
std::expected<void, model::ModelError> SetGivenMaps(const model::ModelOperation& operation,
                                                    const model::Material& material, const MaterialMapImages& maps) {
  for (uint32_t kind = 0; kind < maps.size(); ++kind) {
    // An absent image is skipped and never passed to SetMap, so this helper cannot remove a map.
    // EditMaterialMap is the function that passes an absent image on.
    if (!maps[kind]) continue;
    if (auto set = material.SetMap(operation, kind, maps[kind]); !set) return set;
  }
  return {};
}

// Both ends are included. NaN is refused, since its comparisons are false.
bool IsUnitValue(double value) {
  return value >= 0.0 && value <= 1.0;
}

}  // namespace

// An error means that the action cannot be applied, false that it would change nothing. The
// material is checked against the model before its values are read for the comparison.
std::expected<bool, document::DocumentError> CheckMaterialTextureEdit(const model::Model& model,
                                                                      const model::Material& material,
                                                                      const EditMaterialTextureAction& action) {
  if (auto live = RequireMaterial(model, material); !live) return std::unexpected(std::move(live.error()));
  if (!IsValidColor(action.color)) return std::unexpected(Failed("Invalid material color"));
  if (auto maps = CheckMapImages(action.maps); !maps) return std::unexpected(std::move(maps.error()));
  bool maps_changed = false;
  for (uint32_t kind = 0; kind < action.maps.size() && !maps_changed; ++kind) {
    // A kind that is not given must not reach MapDiffers, which would report a stored map as
    // different from no image. The loop ends at the first difference, as one is enough for the
    // answer.
    maps_changed = action.maps[kind] && MapDiffers(material, kind, action.maps[kind]);
  }
  return material.GetColor() != action.color || TextureDiffers(material, action.texture) || maps_changed;
}

// Colour, texture and maps are written in one operation, and the first failing setter ends it with
// its error.
std::expected<void, document::DocumentError> EditMaterialTexture(model::Model& model, const model::Material& material,
                                                                 const EditMaterialTextureAction& action) {
  return detail::RunNamedOperation(
      model, "Edit material texture", "",
      [&](const model::ModelOperation& operation) -> std::expected<void, model::ModelError> {
        // The check only tells that something differs, not which part, so colour and texture are
        // compared again and an unchanged one is not written. Given maps are set without this
        // comparison.
        if (material.GetColor() != action.color) {
          if (auto set = material.SetColor(operation, action.color); !set) return set;
        }
        if (TextureDiffers(material, action.texture)) {
          if (auto set = material.SetTexture(operation, ToImageTexture(action.texture)); !set) return set;
        }
        return SetGivenMaps(operation, material, action.maps);
      });
}

std::expected<bool, document::DocumentError> CheckMaterialFinishEdit(const model::Model& model,
                                                                     const model::Material& material,
                                                                     const EditMaterialFinishAction& action) {
  if (auto live = RequireMaterial(model, material); !live) return std::unexpected(std::move(live.error()));
  // Tested before the comparison with the stored finish, so a value such as 1.2 gives an error and
  // not a changed flag.
  if (!IsUnitValue(action.metallic) || !IsUnitValue(action.roughness)) {
    return std::unexpected(Failed("Metallic and roughness must be 0 to 1"));
  }
  return material.GetFinish() != model::MaterialFinish{action.metallic, action.roughness};
}

std::expected<void, document::DocumentError> EditMaterialFinish(model::Model& model, const model::Material& material,
                                                                const EditMaterialFinishAction& action,
                                                                std::optional<uint64_t> amend_revision) {
  return detail::RunNamedOperation(
      model, "Edit material finish", "",
      [&](const model::ModelOperation& operation) {
        return material.SetFinish(operation, {action.metallic, action.roughness});
      },
      amend_revision);
}

// Here an absent image asks for removal, unlike in the texture edit, where it leaves the map
// alone. It therefore skips the image test, and the result is true only if a map of that kind is
// stored.
std::expected<bool, document::DocumentError> CheckMaterialMapEdit(const model::Model& model,
                                                                  const model::Material& material,
                                                                  const EditMaterialMapAction& action) {
  if (auto live = RequireMaterial(model, material); !live) return std::unexpected(std::move(live.error()));
  if (action.image && !IsValidMapImage(*action.image)) return std::unexpected(Failed("Invalid material map image"));
  return MapDiffers(material, action.kind, action.image);
}

std::expected<void, document::DocumentError> EditMaterialMap(model::Model& model, const model::Material& material,
                                                             const EditMaterialMapAction& action) {
  // The operation's name follows the same meaning of the image: present sets the map, absent
  // removes it.
  return detail::RunNamedOperation(
      model, action.image ? "Set material map" : "Remove material map", "",
      [&](const model::ModelOperation& operation) { return material.SetMap(operation, action.kind, action.image); });
}

// Returns no changed flag, as there is no earlier material to compare with.
std::expected<void, document::DocumentError> CheckCreateMaterial(const CreateMaterialAction& action) {
  if (action.name.empty()) return std::unexpected(Failed("Material name cannot be empty"));
  if (!IsValidColor(action.color)) return std::unexpected(Failed("Invalid material color"));
  return {};
}

// The material has to be created first, because finish, maps and credit are set through the
// returned handle. All steps share one operation, and an error from one of them skips the rest.
std::expected<model::Material, document::DocumentError> CreateMaterial(model::Model& model,
                                                                       const CreateMaterialAction& action) {
  return detail::RunNamedOperation(
      model, "Create material", "",
      [&](const model::ModelOperation& operation) -> std::expected<model::Material, model::ModelError> {
        auto created = model.CreateMaterial(operation, action.name, action.color, ToImageTexture(action.texture));
        if (!created) return created;
        if (auto set = created->SetFinish(operation, {action.metallic, action.roughness}); !set) {
          // The setter's result carries no material, so its error is wrapped anew to fit this
          // lambda's result type.
          return std::unexpected(std::move(set.error()));
        }
        if (auto set = SetGivenMaps(operation, *created, action.maps); !set) return std::unexpected(set.error());
        // Without a credit no entry is written, so an empty one is not stored as plugin data.
        if (!action.credit.empty()) {
          if (auto set = created->SetPluginData(operation, "@credit", action.credit); !set) {
            return std::unexpected(std::move(set.error()));
          }
        }
        return created;
      });
}

}  // namespace application
