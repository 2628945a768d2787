// Welding edges that form one chain into a new curve.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/ResolveRecord.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "topology/detail/CurveChains.h"

namespace model {
namespace {
namespace weld_edges {

// Checks that the given edges form one unbranched chain, open or closed, and replaces their curve
// membership with a single new curve. The edges' ends are gathered into two maps, one by edge and
// one by vertex, which the walk follows to order the edges and find those pointing the wrong way.
// Each refusal returns before the writer exists, so a failed weld edits no record.
struct EdgeEnds {
  EntityId start;
  EntityId end;
};

// The welded edges in the order of the chain, and those that run against it.
struct WeldChain {
  std::vector<EntityId> edges;
  std::vector<EntityId> reversed;
};

// Walks from `first` along the edges listed at each vertex (at most two there), taking the last one not yet taken.
WeldChain WalkChain(EntityId first, const std::map<EntityId, std::vector<EntityId>>& at_vertex,
                    const std::map<EntityId, EdgeEnds>& ends) {
  WeldChain chain;
  std::set<EntityId> visited;
  EntityId vertex = first;
  EntityId current = at_vertex.at(first).front();
  // Each pass takes an edge not yet visited, so the loop ends after at most one pass per edge.
  // Back at the start of a closed chain, both edges there are visited and the walk stops.
  for (;;) {
    chain.edges.push_back(current);
    visited.insert(current);
    const EdgeEnds& edge = ends.at(current);
    // With A from 1 to 2 and B from 3 to 2, the walk starts at 3: B runs forward to 2, then A is
    // entered at its end and is listed as reversed.
    if (vertex != edge.start) chain.reversed.push_back(current);
    vertex = vertex == edge.start ? edge.end : edge.start;
    const std::vector<EntityId>& next_edges = at_vertex.at(vertex);
    const auto next =
        std::find_if(next_edges.rbegin(), next_edges.rend(), [&](EntityId e) { return !visited.contains(e); });
    if (next == next_edges.rend()) return chain;
    current = *next;
  }
}

}  // namespace weld_edges
}  // namespace

std::expected<Curve, ModelError> Entities::WeldEdges(const ModelOperation& operation,
                                                     std::span<const Edge> edges) const {
  auto locked =
      detail::LockActiveState(state_, operation, "welding requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  // The lookup of the lowest vertex further down runs even for an open chain and needs at least
  // one edge.
  if (!IsValid() || edges.empty()) {
    return std::unexpected(ModelError(ModelError::kGeometry, "welding requires edges in a valid context"));
  }
  detail::ModelState& state = **locked;

  std::map<EntityId, weld_edges::EdgeEnds> ends;
  std::map<EntityId, std::vector<EntityId>> at_vertex;
  for (const Edge& edge : edges) {
    const auto* record =
        detail::ResolveLivePayload<detail::EdgeRecord>(edge.GetState(), edge.GetId(), EntityType::kEdge);
    if (record == nullptr || !Contains(edge)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "welded edges must belong to this context"));
    }
    // A repeated edge would be listed twice at both its vertices, making a lone open edge look
    // closed.
    if (!ends.emplace(edge.GetId(), weld_edges::EdgeEnds{record->start, record->end}).second) {
      return std::unexpected(
          ModelError(ModelError::kGeometry, "each edge can be welded once", {edge.GetId().GetValue()}));
    }
    at_vertex[record->start].push_back(edge.GetId());
    at_vertex[record->end].push_back(edge.GetId());
  }

  // An open chain runs from its end with the higher id; a closed one from its lowest vertex.
  std::optional<EntityId> chain_end;
  for (const auto& [vertex, listed] : at_vertex) {
    if (listed.size() > 2) {
      return std::unexpected(ModelError(ModelError::kGeometry, "welded edges must not branch", {vertex.GetValue()}));
    }
    // The map runs in ascending id order, so the last assignment leaves the higher end.
    if (listed.size() == 1) chain_end = vertex;
  }
  const weld_edges::WeldChain chain =
      weld_edges::WalkChain(chain_end.value_or(at_vertex.begin()->first), at_vertex, ends);
  // The walk covers only what it can reach, so a separate piece, open or closed, leaves the count
  // short.
  if (chain.edges.size() != ends.size()) {
    return std::unexpected(ModelError(ModelError::kGeometry, "welded edges must form one connected chain"));
  }
  std::vector<std::vector<EntityId>> reversed_uses;
  for (const EntityId edge : chain.reversed) {
    // Copied before any edit, so the loop below doesn't iterate over a view into the state it is
    // changing.
    const std::span<const EntityId> uses = state.EdgeUsesAtEdge(context_, edge);
    reversed_uses.emplace_back(uses.begin(), uses.end());
  }

  detail::MutationWriter writer(state);
  for (size_t i = 0; i < chain.reversed.size(); ++i) {
    detail::EdgeRecord& edge = writer.Edit(chain.reversed[i]).payload.Get<detail::EdgeRecord>();
    std::swap(edge.start, edge.end);
    for (const EntityId use : reversed_uses[i]) {
      bool& reversed = writer.Edit(use).payload.Get<detail::EdgeUseRecord>().reversed;
      // Swapping the edge's ends turns its direction; flipping the flag keeps each use running the
      // same way as before.
      reversed = !reversed;
    }
  }
  detail::DetachEdgesFromCurves(writer, context_, chain.edges);
  const EntityId curve = writer.Create(EntityType::kCurve, detail::CurveRecord{chain.edges});
  writer.SetMember(context_, detail::ListNumber::kCurves, curve, true);
  // The link is kept on both sides: the curve lists its edges in chain order, and each edge names
  // the curve.
  for (const EntityId edge : chain.edges) writer.Edit(edge).payload.Get<detail::EdgeRecord>().curve = curve;
  writer.Finish();
  return Curve(state_, curve);
}

}  // namespace model
