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

// Copies the live records of one context into another in two passes: it first creates every copy
// while a CopyMap records old and new ids, then rewrites the ids inside the copies. The map finds
// an id by its place in a run of consecutive sources, so sources must be added in ascending order,
// which the sort in CopyContextContents provides. An id without a copy is left as it is, apart
// from an edge's curve, which is cleared. Finally the copies join the destination's lists.
void ContextCopyRemap(const CopyMap& copies, EntityId& id) {
  if (const std::optional<EntityId> copy = copies.Find(id)) id = *copy;
}

void ContextCopyRemap(const CopyMap& copies, std::span<EntityId> list) {
  for (EntityId& id : list) ContextCopyRemap(copies, id);
}

}  // namespace

// A new run starts wherever the source is not the previous one plus one. Sources 5, 6, 7, 10 give
// the run starts 0 and 3.
void CopyMap::Add(EntityId source, EntityId copy) {
  if (pairs_.empty() || source.GetValue() != pairs_.back().first.GetValue() + 1) run_starts_.push_back(pairs_.size());
  pairs_.emplace_back(source, copy);
}

// With those sources, 6 falls in the run from 0 to 3 at offset 1 and gives the second pair. 8 has
// offset 3, which is past the end of that run, and 4 lies before the first run, so neither is
// found.
std::optional<EntityId> CopyMap::Find(EntityId source) const {
  const auto run = std::ranges::upper_bound(run_starts_, source, {}, [&](size_t start) { return pairs_[start].first; });
  if (run == run_starts_.begin()) return std::nullopt;
  const size_t start = *std::prev(run);
  const size_t end = run == run_starts_.end() ? pairs_.size() : *run;
  // Cannot wrap below zero, because the search picked a run whose first source is not greater than
  // this one.
  const uint64_t offset = source.GetValue() - pairs_[start].first.GetValue();
  if (offset >= end - start) return std::nullopt;
  return pairs_[start + offset].second;
}

// Payload types not named here keep their ids. A copied group or instance thus still places the
// same definition as its source, and nested definitions are shared and not duplicated.
void RewriteCopiedReferences(const CopyMap& copies, EntityPayload& payload) {
  if (EdgeRecord* edge = payload.GetIf<EdgeRecord>()) {
    ContextCopyRemap(copies, edge->start);
    ContextCopyRemap(copies, edge->end);
    // Keeping an uncopied curve's id would tie the new edge to a curve that does not list it, so
    // the edge is left without one.
    if (edge->curve) {
      const std::optional<EntityId> copy = copies.Find(*edge->curve);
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
      // The lists may still hold ids of deleted records, which get no copy.
      if (!writer.Read(id).deleted) live.push_back(id);
    }
  }
  // An id found in several lists must be copied once, and CopyMap needs its sources in ascending
  // order.
  std::ranges::sort(live);
  live.erase(std::ranges::unique(live).begin(), live.end());
  CopyMap copies;
  copies.Reserve(live.size());
  for (const EntityId id : live) {
    const EntityRecord& record = writer.Read(id);
    // Payload and type are taken by value before Create, which adds a record and may move the one
    // being referred to.
    EntityPayload payload = record.payload;
    const EntityType type = record.type;
    copies.Add(id, writer.Create(type, std::move(payload)));
  }
  // Has to wait until all copies exist, since a record can refer to one with a higher id that was
  // not yet copied when its own turn came.
  for (const auto& [old_id, new_id] : copies.Pairs()) RewriteCopiedReferences(copies, writer.Edit(new_id).payload);
  for (const ContextListEntry& entry : kContextLists) {
    // Walks the source's lists and not the sorted ids, so the copies are entered in the source's
    // order and an id in two lists goes into both. Deleted ids have no copy and drop out.
    for (const EntityId id : lists.*entry.member) {
      if (const std::optional<EntityId> copy = copies.Find(id)) {
        writer.SetMember(destination, entry.list, *copy, true);
      }
    }
  }
  return std::map<EntityId, EntityId>(copies.Pairs().begin(), copies.Pairs().end());
}

}  // namespace model::detail
