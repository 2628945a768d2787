// Kernel bodies of the group and component-instance edits, called with the model locked for the active operation.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "model/Id.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// Stores a new name; code 0 when the container is gone or its owner context is not live. An equal name writes
// nothing.
[[nodiscard]] std::expected<void, ModelError> RenameContainer(ModelState& state, EntityId container, uint64_t token,
                                                              std::string name);

// Replaces the placement; code 2 unless it is finite and invertible (tested first) and, unless `contents_follow`
// says the contents move the other way in the same edit, unless the contents it places stay in the coordinate
// range; code 0 as for a rename. An equal placement writes nothing.
[[nodiscard]] std::expected<void, ModelError> SetContainerTransformation(ModelState& state, EntityId container,
                                                                         uint64_t token,
                                                                         const cgmath::Affine3<double>& transformation,
                                                                         bool contents_follow = false);

// From (definition, instance) pairs: each definition that some container outside the pairs also places, with its
// listed instances, ascending and without repeats.
[[nodiscard]] std::map<EntityId, std::vector<EntityId>> PlanMakeUnique(
    ModelState& state, std::span<const std::pair<EntityId, EntityId>> pairs);

// Moves `containers` onto a new definition that holds a copy of `definition`'s contents, flag and plugin data.
// The copy keeps the source's name, or with `numbered_name` takes the first free "base#n" from n = 2, where the
// base is the name without a trailing "#digits".
void MakeDefinitionUnique(ModelState& state, uint64_t token, EntityId definition, std::span<const EntityId> containers,
                          bool numbered_name);

}  // namespace model::detail
