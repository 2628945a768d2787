// Finding the edges, faces, groups and component instances that use materials.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/detail/ContextContents.h"
#include "model/Id.h"

namespace model::detail {

class ModelState;

// Which users a change of a material shows on. Edges show a material's colour only, not its texture or finish.
enum class MaterialUserKinds { kFacesAndContainers, kAllElements };

// Notes appearance for every drawing context, live or not, whose element list holds a live user of the material
// of the given kinds; nothing without the active operation of `token`.
void NoteMaterialUsersChanged(ModelState& state, uint64_t token, EntityId material,
                              MaterialUserKinds kinds = MaterialUserKinds::kFacesAndContainers);

// Adds the material of every live element of the context that has one.
void InsertUsedMaterials(const ModelState& state, const ContextContents& contents, std::set<EntityId>& used);

// The materials of the model's list, in its order, that no element of any context (live or not) uses.
std::vector<EntityId> CollectUnusedMaterials(const ModelState& state);

}  // namespace model::detail
