// Finding the elements that use materials. There is no index from a material to its users: each call scans
// the element lists.
#include "operations/detail/MaterialUsers.h"

#include <algorithm>
#include <iterator>

#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"

namespace model::detail {

// Notes an appearance change for each context with at least one matching user. The search stops at
// the first match, so a context with 500 users is noted once, and one with none is left alone.
void NoteMaterialUsersChanged(ModelState& state, uint64_t token, EntityId material, MaterialUserKinds kinds) {
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    const bool used = std::ranges::any_of(state.contexts[context].elements, [&](EntityId id) {
      const EntityRecord* record = state.entities.FindLive(id);
      if (record == nullptr) return false;
      // With kFacesAndContainers edges don't count as users, so a context where only edges carry
      // the material gets no note.
      if (kinds == MaterialUserKinds::kFacesAndContainers && record->type == EntityType::kEdge) return false;
      const OptionalId* slot = MaterialSlot(*record);
      // A null slot means the element has no place for a material. An empty slot compares unequal
      // to any id, so unpainted elements don't match.
      return slot != nullptr && *slot == material;
    });
    if (used) state.NoteContextChange(token, context, ChangeCategory::kAppearance);
  }
}

// Adds to `used` without clearing it, which lets a caller gather several contexts into one set.
// Edges count here like any other element with a slot.
void InsertUsedMaterials(const ModelState& state, const ContextContents& contents, std::set<EntityId>& used) {
  for (EntityId id : contents.elements) {
    const EntityRecord* record = state.entities.FindLive(id);
    const OptionalId* slot = record == nullptr ? nullptr : MaterialSlot(*record);
    if (slot != nullptr && slot->has_value()) used.insert(**slot);
  }
}

// Gathers the used ids over every context first, then filters the model's list, so the result
// keeps the order of `state.materials`. A material used in just one context counts as used.
std::vector<EntityId> CollectUnusedMaterials(const ModelState& state) {
  std::set<EntityId> used;
  for (const ContextContents& contents : state.contexts) InsertUsedMaterials(state, contents, used);
  std::vector<EntityId> unused;
  std::ranges::copy_if(state.materials, std::back_inserter(unused), [&](EntityId id) { return !used.contains(id); });
  return unused;
}

}  // namespace model::detail
