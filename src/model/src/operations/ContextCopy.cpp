// Duplicating everything in one drawing context into another, empty one of the same model, and pointing copied
// records at each other.
#include "operations/detail/ContextCopy.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model::detail {
namespace {

void ContextCopyRemap(std::span<const std::pair<EntityId, EntityId>> copies, EntityId& id) {
  if (const std::optional<EntityId> copy = FindCopy(copies, id)) id = *copy;
}

void ContextCopyRemap(std::span<const std::pair<EntityId, EntityId>> copies, std::span<EntityId> list) {
  for (EntityId& id : list) ContextCopyRemap(copies, id);
}

}  // namespace

std::optional<EntityId> FindCopy(std::span<const std::pair<EntityId, EntityId>> copies, EntityId source) {
  if (copies.empty()) return std::nullopt;
  // A copy of a run of records without gaps holds each source at its distance from the first.
  const EntityId first = copies.front().first;
  if (source >= first) {
    const uint64_t offset = source.GetValue() - first.GetValue();
    if (offset < copies.size() && copies[offset].first == source) return copies[offset].second;
  }
  const auto found = std::ranges::lower_bound(copies, source, {}, &std::pair<EntityId, EntityId>::first);
  if (found == copies.end() || found->first != source) return std::nullopt;
  return found->second;
}

void RewriteCopiedReferences(std::span<const std::pair<EntityId, EntityId>> copies, EntityPayload& payload) {
  if (EdgeRecord* edge = payload.GetIf<EdgeRecord>()) {
    ContextCopyRemap(copies, edge->start);
    ContextCopyRemap(copies, edge->end);
    if (edge->curve) {
      const std::optional<EntityId> copy = FindCopy(copies, *edge->curve);
      edge->curve = copy ? OptionalId(*copy) : OptionalId();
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
  std::vector<EntityId> live;
  for (const ContextListEntry& entry : kContextLists) {
    for (const EntityId id : lists.*entry.member) {
      if (!writer.Read(id).deleted) live.push_back(id);
    }
  }
  std::ranges::sort(live);
  live.erase(std::ranges::unique(live).begin(), live.end());
  CopyPairs copies;
  copies.reserve(live.size());
  for (const EntityId id : live) {
    const EntityRecord& record = writer.Read(id);
    EntityPayload payload = record.payload;
    const EntityType type = record.type;
    copies.emplace_back(id, writer.Create(type, std::move(payload)));
  }
  for (const auto& [old_id, new_id] : copies) RewriteCopiedReferences(copies, writer.Edit(new_id).payload);
  for (const ContextListEntry& entry : kContextLists) {
    for (const EntityId id : lists.*entry.member) {
      if (const std::optional<EntityId> copy = FindCopy(copies, id)) {
        writer.SetMember(destination, entry.list, *copy, true);
      }
    }
  }
  return std::map<EntityId, EntityId>(copies.begin(), copies.end());
}

}  // namespace model::detail
