// Joining straight edges that a vertex nothing else needs splits in two.
#include <algorithm>
#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"

namespace model {
namespace {

// Bounds the sine of the angle between the two edges, not a distance, because the test below
// scales it by both lengths.
constexpr double kCollinearTolerance = 1e-9;

// One planned join, found while the state is only being read and applied later. The uses are
// copied into the struct because applying the join deletes them.
struct CollinearJoin {
  EntityId vertex;
  EntityId kept;
  EntityId removed;
  EntityId far_end;  // the removed edge's vertex other than `vertex`
  std::vector<EntityId> removed_uses;
};

// A missing map and an empty one count as equal. If just one side holds data the answer is false,
// and only two filled maps are compared by content.
bool SamePluginData(const detail::SharedPluginData& a, const detail::SharedPluginData& b) {
  const bool a_empty = a == nullptr || a->empty();
  const bool b_empty = b == nullptr || b->empty();
  if (a_empty || b_empty) return a_empty == b_empty;
  return *a == *b;
}

// The joined edge keeps the properties of one piece, so everything listed here must agree or the
// other piece's values would be lost. Equal `curve` also means both pieces belong to the same
// curve or to none.
bool SameEdgeProperties(const detail::EdgeRecord& a, const detail::EdgeRecord& b) {
  return a.soft == b.soft && a.smooth == b.smooth && a.hidden == b.hidden &&
         a.attributes->material == b.attributes->material && a.curve == b.curve &&
         SamePluginData(a.attributes->plugin_data, b.attributes->plugin_data) &&
         a.attributes->layer == b.attributes->layer;
}

// Gathers faces rather than uses: a face that runs along the edge twice appears once, and an edge
// without faces gives an empty set.
std::set<EntityId> FacesAlongEdge(detail::ModelState& state, uint64_t context, EntityId edge) {
  std::set<EntityId> faces;
  for (const EntityId use : state.EdgeUsesAtEdge(context, edge)) {
    faces.insert(state.entities[use].payload.Get<detail::EdgeUseRecord>().face);
  }
  return faces;
}

// Returns a join only if the vertex has exactly two edges, neither taken by an earlier join of
// this pass. Since a join's far end touches its removed edge, that vertex can't be joined away in
// the same pass.
std::optional<CollinearJoin> FindCollinearJoin(detail::ModelState& state, uint64_t context, EntityId vertex,
                                               const std::set<EntityId>& used) {
  const std::span<const EntityId> edges = state.EdgesAtVertex(context, vertex);
  if (edges.size() != 2) return std::nullopt;
  const EntityId e0 = edges[0];
  const EntityId e1 = edges[1];
  if (used.contains(e0) || used.contains(e1)) return std::nullopt;
  const detail::EdgeRecord& first = state.entities[e0].payload.Get<detail::EdgeRecord>();
  const detail::EdgeRecord& second = state.entities[e1].payload.Get<detail::EdgeRecord>();
  if (!SameEdgeProperties(first, second)) return std::nullopt;
  // The curve ids are already known to be equal, so looking at the first edge's curve covers both.
  // Pieces of an arc are left split.
  if (first.curve && state.entities[*first.curve].type == EntityType::kArcCurve) return std::nullopt;
  const EntityId a = first.start == vertex ? first.end : first.start;
  const EntityId b = second.start == vertex ? second.end : second.start;
  // Both edges run between the same two vertices; joining them would leave an edge that starts and
  // ends at `a`.
  if (a == b) return std::nullopt;
  const auto position = [&](EntityId id) { return state.entities[id].payload.Get<detail::VertexRecord>().position; };
  const detail::Vector3 d1 = position(vertex) - position(a);
  const detail::Vector3 d2 = position(b) - position(vertex);
  // The cross product's length is |d1||d2| times the sine of the angle. With a at x=0, the vertex
  // at 1 and b at 3, the cross is 0 against a limit of 2e-9 and the dot is 2, so they join. With b
  // at 0.5 the dot is -0.5: the second edge folds back and is refused. A zero-length edge gives a
  // dot of 0 and is refused too.
  if (cgmath::Length(cgmath::Cross(d1, d2)) > cgmath::Length(d1) * cgmath::Length(d2) * kCollinearTolerance ||
      cgmath::Dot(d1, d2) <= 0) {
    return std::nullopt;
  }
  // If a face bordered only one piece, its loop would still need the vertex as a corner. Equal
  // sets, including two empty ones, mean no face depends on it.
  if (FacesAlongEdge(state, context, e0) != FacesAlongEdge(state, context, e1)) return std::nullopt;
  const std::span<const EntityId> uses = state.EdgeUsesAtEdge(context, e1);
  return CollinearJoin{vertex, e0, e1, b, {uses.begin(), uses.end()}};
}

// Stretches the kept edge to the far end and drops the removed edge with its uses. A kept edge a
// to vertex becomes a to b, so its direction is unchanged and the `reversed` flags of its own uses
// still hold.
void ApplyCollinearJoin(detail::MutationWriter& writer, const CollinearJoin& join) {
  detail::EdgeRecord& kept = writer.Edit(join.kept).payload.Get<detail::EdgeRecord>();
  (kept.start == join.vertex ? kept.start : kept.end) = join.far_end;
  for (const EntityId use : join.removed_uses) {
    const EntityId loop = writer.Read(use).payload.Get<detail::EdgeUseRecord>().loop;
    // Each use leaves its loop's list before it is deleted, so the loop isn't left naming a dead
    // use. The kept edge's use in that loop now spans both pieces.
    detail::Erase(writer.Edit(loop).payload.Get<detail::LoopRecord>().edge_uses, use);
    writer.Delete(use);
  }
  if (const detail::OptionalId curve = writer.Read(join.removed).payload.Get<detail::EdgeRecord>().curve) {
    std::vector<EntityId>& edges = writer.Edit(*curve).payload.Get<detail::CurveRecord>().edges;
    // The curve itself stays, because the kept edge was required to be on the same one.
    std::erase(edges, join.removed);
  }
  writer.Delete(join.removed);
  // The vertex goes last, once the kept edge has been moved off it and the other edge is deleted.
  writer.Delete(join.vertex);
}

}  // namespace

std::expected<uint64_t, ModelError> Entities::MergeCollinearEdges(const ModelOperation& operation,
                                                                  std::span<const Vertex> vertices) const {
  auto locked =
      detail::LockActiveState(state_, operation, "merging edges requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (!IsValid()) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "merging edges needs a valid drawing context"));
  }
  const detail::MemberIds& context_vertices = state.contexts[context_].vertices;
  std::vector<EntityId> candidates;
  // An empty list means every vertex of the context, not none. The ids are copied because joins
  // delete vertices from the context while the passes still run.
  if (vertices.empty()) {
    candidates.assign(context_vertices.begin(), context_vertices.end());
  } else {
    for (const Vertex& vertex : vertices) {
      // The whole list is checked before the first edit, so one foreign vertex refuses the call
      // with nothing joined.
      if (!Contains(vertex)) {
        return std::unexpected(ModelError(ModelError::kInvalidEntity, "vertex is outside the drawing context"));
      }
      candidates.push_back(vertex.GetId());
    }
  }

  uint64_t removed = 0;
  // Neighbouring joins share an edge, so a chain of pieces needs further passes over the surviving candidates.
  while (!candidates.empty()) {
    // Each pass finds all its joins on settled state, then applies them. For a straight run
    // A-v1-v2-v3-B taken in order, the first pass joins at v1 and v3 and skips v2, whose edges are
    // both taken; the second joins at v2, giving 3 removed in all.
    std::vector<CollinearJoin> joins;
    std::set<EntityId> used;
    for (const EntityId vertex : candidates) {
      std::optional<CollinearJoin> join = FindCollinearJoin(state, context_, vertex, used);
      if (!join) continue;
      // Marking both edges keeps the joins of a pass independent: applying one can't alter an edge
      // another has recorded. It also stops a vertex listed twice from being planned twice.
      used.insert(join->kept);
      used.insert(join->removed);
      joins.push_back(std::move(*join));
    }
    if (joins.empty()) break;
    {
      detail::MutationWriter writer(state);
      for (const CollinearJoin& join : joins) ApplyCollinearJoin(writer, join);
      writer.Finish();
    }
    state.NoteContextChange(operation.GetToken(), context_, ChangeCategory::kGeometry);
    removed += joins.size();
    // Each pass that gets here has deleted at least one candidate, so the list shrinks and the
    // loop ends. Vertices that failed stay in, as a neighbour's join may have freed their edges.
    std::erase_if(candidates, [&](EntityId vertex) { return state.entities[vertex].deleted; });
  }
  return removed;
}

}  // namespace model
