// Duplicating everything in one drawing context into another, empty one of the same model.
#include "operations/detail/ContextCopy.h"

#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model::detail {
namespace {

void ContextCopyRemap(const std::map<EntityId, EntityId>& ids, EntityId& id) {
  if (const auto found = ids.find(id); found != ids.end()) id = found->second;
}

void ContextCopyRemap(const std::map<EntityId, EntityId>& ids, OptionalId& id) {
  if (!id) return;
  if (const auto found = ids.find(*id); found != ids.end()) id = found->second;
}

void ContextCopyRemap(const std::map<EntityId, EntityId>& ids, std::vector<EntityId>& list) {
  for (EntityId& id : list) ContextCopyRemap(ids, id);
}

void ContextCopyRewriteReferences(const std::map<EntityId, EntityId>& ids, EntityPayload& payload) {
  if (EdgeRecord* edge = payload.GetIf<EdgeRecord>()) {
    ContextCopyRemap(ids, edge->start);
    ContextCopyRemap(ids, edge->end);
    ContextCopyRemap(ids, edge->curve);
  } else if (CurveRecord* curve = payload.GetIf<CurveRecord>()) {
    ContextCopyRemap(ids, curve->edges);
  } else if (ArcCurveRecord* arc = payload.GetIf<ArcCurveRecord>()) {
    ContextCopyRemap(ids, arc->edges);
  } else if (EdgeUseRecord* use = payload.GetIf<EdgeUseRecord>()) {
    ContextCopyRemap(ids, use->edge);
    ContextCopyRemap(ids, use->loop);
    ContextCopyRemap(ids, use->face);
  } else if (LoopRecord* loop = payload.GetIf<LoopRecord>()) {
    ContextCopyRemap(ids, loop->edge_uses);
    ContextCopyRemap(ids, loop->face);
  } else if (FaceRecord* face = payload.GetIf<FaceRecord>()) {
    ContextCopyRemap(ids, face->loops);
  }
}

}  // namespace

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
  for (const auto& [old_id, new_id] : ids) ContextCopyRewriteReferences(ids, writer.Edit(new_id).payload);
  for (const ContextListEntry& entry : kContextLists) {
    for (const EntityId id : lists.*entry.member) {
      if (const auto found = ids.find(id); found != ids.end()) writer.SetMember(destination, entry.list, found->second, true);
    }
  }
  return ids;
}

}  // namespace model::detail
