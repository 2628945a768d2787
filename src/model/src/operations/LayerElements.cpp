// Finding the drawing elements on a layer. There is no index from a layer to its elements: each call scans the
// element, guide and annotation lists of every live context.
#include "operations/detail/LayerElements.h"

#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"

namespace model::detail {

LayerElements CollectLayerElements(const ModelState& state, EntityId layer) {
  LayerElements found;
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    const ContextContents& contents = state.contexts[context];
    if (!contents.live) continue;
    const size_t before = found.elements.size();
    for (const MemberIds* list : {&contents.elements, &contents.guides, &contents.annotations}) {
      for (EntityId id : *list) {
        const EntityRecord* record = state.entities.FindLive(id);
        const OptionalId* slot = record == nullptr ? nullptr : LayerSlot(*record);
        if (slot != nullptr && *slot == layer) found.elements.push_back(id);
      }
    }
    if (found.elements.size() > before) found.contexts.push_back(context);
  }
  return found;
}

}  // namespace model::detail
