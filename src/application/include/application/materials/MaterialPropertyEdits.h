// The material editor's edits that go past a single model call: a material's texture with its colour and maps,
// its finish, one map, and a new material. The edits take the material the action's id names, looked up by the caller.
// Checks answer whether anything would change; every error is code 5.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "application/actions/SessionAction.h"
#include "application/document/DocumentError.h"
#include "model/Material.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// The largest map image a material holds, 32 MiB; an empty image is refused too.
inline constexpr size_t kMaxMaterialMapBytes = 0x2000000;

// "Invalid material color" or "Invalid material map image"; changes when the colour, the texture or a given map
// differs.
std::expected<bool, document::DocumentError> CheckMaterialTextureEdit(const model::Model& model,
                                                                      const model::Material& material,
                                                                      const EditMaterialTextureAction& action);
// "Edit material texture": the colour and texture as given (no texture removes it), the given maps; maps the
// action leaves out stay.
std::expected<void, document::DocumentError> EditMaterialTexture(model::Model& model, const model::Material& material,
                                                                 const EditMaterialTextureAction& action);

// "Metallic and roughness must be 0 to 1"; changes when either value differs from the material's finish.
std::expected<bool, document::DocumentError> CheckMaterialFinishEdit(const model::Model& model,
                                                                     const model::Material& material,
                                                                     const EditMaterialFinishAction& action);
// "Edit material finish", amending as EditMaterialColor does.
std::expected<void, document::DocumentError> EditMaterialFinish(model::Model& model, const model::Material& material,
                                                                const EditMaterialFinishAction& action,
                                                                std::optional<uint64_t> amend_revision);

// "Invalid material map image"; changes when the map would be added, removed or replaced by other bytes.
std::expected<bool, document::DocumentError> CheckMaterialMapEdit(const model::Model& model,
                                                                  const model::Material& material,
                                                                  const EditMaterialMapAction& action);
// "Set material map" or, without an image, "Remove material map".
std::expected<void, document::DocumentError> EditMaterialMap(model::Model& model, const model::Material& material,
                                                             const EditMaterialMapAction& action);

// "Material name cannot be empty" or "Invalid material color"; nothing else about the name is tested.
std::expected<void, document::DocumentError> CheckCreateMaterial(const CreateMaterialAction& action);
// "Create material" with the finish, the given maps and a non-empty credit text stored under "@credit".
std::expected<model::Material, document::DocumentError> CreateMaterial(model::Model& model,
                                                                       const CreateMaterialAction& action);

}  // namespace application
