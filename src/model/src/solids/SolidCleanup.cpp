// Tidying after solid operations.
#include "solids/detail/SolidCleanup.h"

#include <set>
#include <unordered_set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "model/Face.h"
#include "model/IdHash.h"
#include "model/Vertex.h"
#include "topology/detail/CurveChains.h"

namespace model::detail {

// Both steps run under one writer. If EraseEdges refuses, the early return skips Finish and leaves
// the scope unfinished, so the detaching does not stand without the erasure.
std::expected<void, ModelError> EraseEdgesKeepingCurves(ModelState& state, const ModelOperation& operation,
                                                        const Entities& context, std::span<const Edge> edges) {
  // The set sorts the ids and drops duplicates, so DetachEdgesFromCurves sees an edge once and in
  // ascending order, whatever order the span had.
  std::set<EntityId> ordered;
  for (const Edge& edge : edges) ordered.insert(edge.GetId());
  const std::vector<EntityId> ids(ordered.begin(), ordered.end());
  MutationWriter writer(state);
  DetachEdgesFromCurves(writer, context.GetContext(), ids);
  if (auto erased = context.EraseEdges(operation, edges); !erased) return erased;
  writer.Finish();
  return {};
}

std::expected<void, ModelError> EraseLooseEdges(ModelState& state, const ModelOperation& operation,
                                                const Entities& context) {
  // Edges are collected first and erased after the loop, so the context's edge list is not walked
  // while edges are being taken out of it.
  std::vector<Edge> loose;
  const uint64_t id = context.GetContext();
  for (const EntityId edge : state.contexts[id].edges) {
    // An edge that no loop uses bounds no face.
    if (state.entities.FindLive(edge) != nullptr && state.EdgeUsesAtEdge(id, edge).empty()) {
      loose.emplace_back(context.GetState(), edge);
    }
  }
  if (loose.empty()) return {};
  return EraseEdgesKeepingCurves(state, operation, context, loose);
}

void DeleteUnusedVertices(ModelState& state, const ModelOperation& operation, const Entities& context,
                          MutationWriter& writer) {
  // A vertex is used when it starts or ends an edge of the context. Deletions go through the
  // caller's writer, and finishing it is left to the caller.
  std::unordered_set<EntityId> used;
  for (const Edge& edge : context.GetEdges()) {
    used.insert(edge.GetStart().GetId());
    used.insert(edge.GetEnd().GetId());
  }
  for (const Vertex& vertex : context.GetVertices()) {
    if (!used.contains(vertex.GetId())) writer.Delete(vertex.GetId());
  }
  state.NoteContextChange(operation.GetToken(), context.GetContext(),
                          ChangeCategory::kGeometry | ChangeCategory::kTopology);
}

}  // namespace model::detail
