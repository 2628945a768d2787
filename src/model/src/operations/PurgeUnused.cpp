// Removing the definitions, materials and layers that nothing uses, in one edit.
#include <algorithm>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "model/Model.h"
#include "operations/detail/MaterialUsers.h"

namespace model {
namespace {

using detail::ContextContents;
using detail::EntityRecord;
using detail::MemberIds;

// The contexts reachable from the root through groups and component instances, depth first, each once.
struct PurgeReach {
  // Serves as the result and as the record of what has been visited.
  std::set<EntityId> definitions;
  std::vector<uint64_t> contexts;  // in visit order
};

PurgeReach ReachFromRoot(const detail::ModelState& state) {
  PurgeReach reach;
  // Context 0 is the root. It belongs to no definition in the set, so it is seeded here by hand.
  std::vector<uint64_t> stack{0};
  while (!stack.empty()) {
    const uint64_t context = stack.back();
    stack.pop_back();
    reach.contexts.push_back(context);
    const ContextContents& contents = state.contexts[context];
    for (const MemberIds* list : {&contents.instances, &contents.groups}) {
      for (EntityId id : *list) {
        const EntityRecord* record = state.entities.FindLive(id);
        const auto* container = record == nullptr ? nullptr : record->payload.GetIf<detail::ContainerRecord>();
        // A definition is marked before its context is pushed, so one placed fifty times is walked
        // once, and a loop of definitions could not keep the walk going.
        if (container == nullptr || !reach.definitions.insert(container->definition).second) continue;
        const EntityRecord* definition = state.entities.FindLive(container->definition);
        const auto* payload =
            definition == nullptr ? nullptr : definition->payload.GetIf<detail::ComponentDefinitionRecord>();
        if (payload != nullptr) stack.push_back(payload->context);
      }
    }
  }
  return reach;
}

// Layers count as used only through contexts the caller found reachable. A layer worn solely by
// elements inside an unplaced definition is therefore purged together with that definition.
std::set<EntityId> UsedLayers(const detail::ModelState& state, const std::vector<uint64_t>& contexts) {
  std::set<EntityId> used;
  for (uint64_t context : contexts) {
    const ContextContents& contents = state.contexts[context];
    for (const MemberIds* list : {&contents.elements, &contents.guides, &contents.annotations}) {
      for (EntityId id : *list) {
        const EntityRecord* record = state.entities.FindLive(id);
        // Some records have no layer slot and some slots are empty; neither keeps a layer alive.
        const detail::OptionalId* slot = record == nullptr ? nullptr : detail::LayerSlot(*record);
        if (slot != nullptr && slot->has_value()) used.insert(**slot);
      }
    }
  }
  return used;
}

// Returns its own list of ids, in the order of the source, so the deletions that follow can change
// the live list without disturbing the caller's loop.
std::vector<EntityId> PurgeIdsNotIn(const MemberIds& list, const std::set<EntityId>& kept) {
  std::vector<EntityId> left;
  std::ranges::copy_if(list, std::back_inserter(left), [&](EntityId id) { return !kept.contains(id); });
  return left;
}

// Deletes a definition's whole contents, the definition and its context. Deleting a record takes it out of the
// live lists, so the lists are walked on a copy; each element is also in its kind's list and goes from there.
void DeleteDefinition(detail::MutationWriter& writer, const detail::ModelState& state, EntityId definition) {
  // Records that point at others go before their targets: an edge use names its face, and an edge
  // names its start and end vertices, so uses precede faces and edges precede vertices.
  static constexpr MemberIds ContextContents::*kDeletionOrder[] = {
      &ContextContents::edge_uses, &ContextContents::loops,      &ContextContents::faces,     &ContextContents::curves,
      &ContextContents::edges,     &ContextContents::vertices,   &ContextContents::instances, &ContextContents::groups,
      &ContextContents::guides,    &ContextContents::annotations};
  // The context id is stored in the definition's record, so it is read before that record is
  // deleted. The context itself is retired last, once its contents are gone.
  const uint64_t context = writer.Read(definition).payload.Get<detail::ComponentDefinitionRecord>().context;
  const ContextContents contents = state.contexts[context];
  for (const auto list : kDeletionOrder) {
    for (EntityId id : contents.*list) writer.Delete(id);
  }
  writer.Delete(definition);
  writer.RetireContext(context);
}

}  // namespace

// Decides everything from the state as it stands, then deletes. If the root places A, A places B,
// and an unplaced D places C, then A and B stay while C and D both go in this one call, since
// being placed by an unreachable definition does not count.
std::expected<PurgeCounts, ModelError> Model::PurgeUnused(const ModelOperation& operation) {
  auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = *state_;
  const PurgeReach reach = ReachFromRoot(state);
  std::set<EntityId> used_materials;
  // Only reachable contexts contribute, so a material used nowhere but in an unplaced definition
  // is purged in the same edit.
  for (uint64_t context : reach.contexts) detail::InsertUsedMaterials(state, state.contexts[context], used_materials);
  const std::vector<EntityId> definitions = PurgeIdsNotIn(state.definitions, reach.definitions);
  const std::vector<EntityId> materials = PurgeIdsNotIn(state.materials, used_materials);
  const std::vector<EntityId> layers = PurgeIdsNotIn(state.layers, UsedLayers(state, reach.contexts));
  const PurgeCounts counts{definitions.size(), materials.size(), layers.size()};
  // With nothing to remove, the zero counts are returned and no writer is opened.
  if (counts == PurgeCounts{}) return counts;

  detail::MutationWriter writer(state);
  // Definitions go first because their contents may still refer to the materials and layers
  // deleted after them.
  for (EntityId definition : definitions) DeleteDefinition(writer, state, definition);
  for (EntityId material : materials) writer.Delete(material);
  for (EntityId layer : layers) writer.Delete(layer);
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), 0, ChangeCategory::kMetadata);
  return counts;
}

}  // namespace model
