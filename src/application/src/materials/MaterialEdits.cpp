// Checking and applying material colour edits, renames, deletions, unused-material removal and texture resets.
#include "application/materials/MaterialEdits.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "application/edits/ColorCheck.h"
#include "detail/ModelEdits.h"
#include "model/Entities.h"
#include "model/InstancePath.h"
#include "model/Model.h"
#include "tools/EditContext.h"

namespace application {

using detail::Failed;

// Checks and carries out edits to materials and to a face's texture position. The check functions
// answer without touching the model: an error if the edit is not allowed, or else whether it would
// change anything. The edit functions run one named operation each and do not repeat those checks,
// so a caller has to check first.
MaterialEdit RequireMaterial(const model::Model& model, const std::optional<model::Material>& material) {
  // No material at all is accepted; only a material that is given has to be live.
  if (!material) return {};
  if (material->IsValid()) {
    // A valid handle is not enough: the material must also be in this model's own list, which
    // rules out one from another model.
    const std::vector<model::Material> materials = model.GetMaterials();
    if (std::ranges::find(materials, *material) != materials.end()) return {};
  }
  return std::unexpected(Failed("Material is unavailable"));
}

std::expected<model::Material, document::DocumentError> ResolveMaterial(const model::Model& model,
                                                                        const MaterialId& id) {
  std::optional<model::Material> material = FindMaterial(model, id);
  if (!material) return std::unexpected(Failed("Material is unavailable"));
  return std::move(*material);
}

// Three outcomes: an error for a missing material or bad color, false when the color is already
// set, and true when there is something to do. Callers can use false to avoid an empty operation.
MaterialCheck CheckMaterialColorEdit(const model::Model& model, const model::Material& material,
                                     const model::Color& color) {
  if (auto live = RequireMaterial(model, material); !live) return std::unexpected(std::move(live.error()));
  if (!IsValidColor(color)) return std::unexpected(Failed("Invalid material color"));
  return material.GetColor() != color;
}

MaterialEdit EditMaterialColor(model::Model& model, const model::Material& material, const model::Color& color,
                               std::optional<uint64_t> amend_revision) {
  // A given amend_revision is handed to the operation runner; the other edits here do not pass
  // one.
  return detail::RunNamedOperation(
      model, "Edit material color", "",
      [&](const model::ModelOperation& operation) { return material.SetColor(operation, color); }, amend_revision);
}

MaterialCheck CheckMaterialRename(const model::Model& model, const model::Material& material, const std::string& name) {
  if (auto live = RequireMaterial(model, material); !live) return std::unexpected(std::move(live.error()));
  // Emptiness is tested before the comparison, so an empty name is an error even if the material's
  // name is empty already.
  if (name.empty()) return std::unexpected(Failed("Material name is empty"));
  return material.GetName() != name;
}

MaterialEdit RenameMaterial(model::Model& model, const model::Material& material, std::string name) {
  return detail::RunNamedOperation(model, "Rename material", "", [&](const model::ModelOperation& operation) {
    // The name is moved from, so the lambda can deliver it only once.
    return material.SetName(operation, std::move(name));
  });
}

MaterialEdit DeleteMaterial(model::Model& model, const model::Material& material) {
  return detail::RunNamedOperation(model, "Delete material", "", [&](const model::ModelOperation& operation) {
    return model.EraseMaterial(operation, material);
  });
}

MaterialEdit RemoveUnusedMaterials(model::Model& model) {
  // The operation yields a value on success, which is dropped because MaterialEdit carries only
  // success or an error.
  auto removed = detail::RunNamedOperation(
      model, "Remove unused materials", "",
      [&](const model::ModelOperation& operation) { return model.RemoveUnusedMaterials(operation); });
  if (!removed) return std::unexpected(std::move(removed.error()));
  return {};
}

bool CheckResetTexturePosition(const tools::EditContext& context, const model::Face& face) {
  // Validity is tested first, so the later calls run only on a live face. The face must lie
  // directly in the active context's entities, and a face without a transform has nothing to
  // reset.
  return face.IsValid() && context.path.GetEntities().Contains(face) && face.GetUvTransform().has_value();
}

MaterialEdit ResetTexturePosition(model::Model& model, const model::Face& face) {
  return detail::RunNamedOperation(model, "Reset Texture Position", "", [&](const model::ModelOperation& operation) {
    // Passing nullopt removes the transform, after which CheckResetTexturePosition is false for
    // this face.
    return face.SetUvTransform(operation, std::nullopt);
  });
}

}  // namespace application
