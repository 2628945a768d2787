// Duplicating everything in one drawing context into another, empty one of the same model, and pointing copied
// records at each other.
#include "operations/detail/ContextCopy.h"

#include <set>
#include <span>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model::detail {
namespace {

void ContextCopyRemap(const std::map<EntityId, EntityId>& copies, EntityId& id) {
  if (const auto found = copies.find(id); found != copies.end()) id = found->second;
}

void ContextCopyRemap(const std::map<EntityId, EntityId>& copies, std::span<EntityId> list) {
  for (EntityId& id : list) ContextCopyRemap(copies, id);
}

}  // namespace

void RewriteCopiedReferences(const std::map<EntityId, EntityId>& copies, EntityPayload& payload) {
  if (EdgeRecord* edge = payload.GetIf<EdgeRecord>()) {
    ContextCopyRemap(copies, edge->start);
    ContextCopyRemap(copies, edge->end);
    if (edge->curve) {
      const auto found = copies.find(*edge->curve);
      edge->curve = found == copies.end() ? OptionalId() : OptionalId(found->second);
    }
  } else if (CurveRecord* curve = payload.GetIf<CurveRecord>()) {
    ContextCopyRemap(copies, curve->edges);
  } else if (ArcCurveRecord* arc = payload.GetIf<ArcCurveRecord>()) {
    ContextCopyRemap(copies, arc->edges);
  } else if (EdgeUseRecord* use = payload.GetIf<EdgeUseRecord>()) {
    ContextCopyRemap(copies, use->edge);
    ContextCopyRemap(copies, use->loop);
    ContextCopyRemap(copies, use->face);
  } else if (LoopRecord* loop = payload.GetIf<LoopRecord>()) {
    ContextCopyRemap(copies, loop->edge_uses);
    ContextCopyRemap(copies, loop->face);
  } else if (FaceRecord* face = payload.GetIf<FaceRecord>()) {
    ContextCopyRemap(copies, face->loops);
  }
}

std::map<EntityId, EntityId> CopyContextContents(const ModelState& state, MutationWriter& writer, uint64_t source,
                                                 uint64_t destination) {
  // A copy, since creating records in the destination may reallocate the context table.
  const ContextContents lists = state.contexts[source];
  std::set<EntityId> live;
  for (const ContextListEntry& entry : kContextLists) {
    for (const EntityId id : lists.*entry.member) {
      if (!writer.Read(id).deleted) live.insert(id);
    }
  }
  std::map<EntityId, EntityId> ids;
  for (const EntityId id : live) {
    const EntityRecord& record = writer.Read(id);
    EntityPayload payload = record.payload;
    const EntityType type = record.type;
    ids.emplace(id, writer.Create(type, std::move(payload)));
  }
  for (const auto& [old_id, new_id] : ids) RewriteCopiedReferences(ids, writer.Edit(new_id).payload);
  for (const ContextListEntry& entry : kContextLists) {
    for (const EntityId id : lists.*entry.member) {
      if (const auto found = ids.find(id); found != ids.end()) {
        writer.SetMember(destination, entry.list, found->second, true);
      }
    }
  }
  return ids;
}

}  // namespace model::detail
