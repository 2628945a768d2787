// The material commands the material panels run: the checks that tell whether an edit is allowed and would change
// anything, and the named model operations that carry out colour edits, renames, deletions, the removal of unused
// materials and the reset of a face's texture placement. Every error is code 5.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "application/document/DocumentError.h"
#include "application/materials/MaterialId.h"
#include "model/Color.h"
#include "model/Face.h"
#include "model/Material.h"

namespace model {
class Model;
}  // namespace model

namespace tools {
struct EditContext;
}  // namespace tools

namespace application {

using MaterialCheck = std::expected<bool, document::DocumentError>;
using MaterialEdit = std::expected<void, document::DocumentError>;

// No material passes; a given one must be one of the model's live materials ("Material is unavailable").
MaterialEdit RequireMaterial(const model::Model& model, const std::optional<model::Material>& material);
// The model's live material the id names ("Material is unavailable" otherwise).
std::expected<model::Material, document::DocumentError> ResolveMaterial(const model::Model& model,
                                                                        const MaterialId& id);

// "Invalid material color" for a colour IsValidColor refuses; changes when any channel differs.
MaterialCheck CheckMaterialColorEdit(const model::Model& model, const model::Material& material,
                                     const model::Color& color);
// "Edit material color", amending the entry of `amend_revision` while it is the model's latest.
MaterialEdit EditMaterialColor(model::Model& model, const model::Material& material, const model::Color& color,
                               std::optional<uint64_t> amend_revision);

// "Material name is empty"; changes when the bytes differ.
MaterialCheck CheckMaterialRename(const model::Model& model, const model::Material& material, const std::string& name);
MaterialEdit RenameMaterial(model::Model& model, const model::Material& material, std::string name);

// Whatever used the material falls back to its default or inherited appearance.
MaterialEdit DeleteMaterial(model::Model& model, const model::Material& material);
MaterialEdit RemoveUnusedMaterials(model::Model& model);

// Changes when the face is live, lies directly in the active context and has a placement of its own.
bool CheckResetTexturePosition(const tools::EditContext& context, const model::Face& face);
// "Reset Texture Position": the face goes back to its default projection.
MaterialEdit ResetTexturePosition(model::Model& model, const model::Face& face);

}  // namespace application
