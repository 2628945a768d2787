// Joining one vertex of a context into another, refused whenever a face would not stay valid.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/PluginDataMerge.h"
#include "core/validation/detail/FaceHoles.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"
#include "operations/detail/FacePlanarity.h"
#include "topology/detail/CurveChains.h"

namespace model {
namespace {

// A squared distance, so two points count as the same within 1e-9 of each other.
constexpr double kMergeSamePointSquared = 1e-18;

ModelError MergeVertexError(std::string message, std::vector<uint64_t> ids) {
  return ModelError(ModelError::kGeometry, std::move(message), std::move(ids));
}

EntityId OtherEnd(const detail::EdgeRecord& edge, EntityId vertex) {
  return edge.start == vertex ? edge.end : edge.start;
}

// The first loop of a face is its outer one. Returning a set drops the starting point and
// direction, so two faces that trace the same boundary differently compare equal.
std::set<EntityId> OuterLoopEdgeSet(const detail::MutationWriter& writer, EntityId face) {
  std::set<EntityId> edges;
  const EntityId outer = writer.Read(face).payload.Get<detail::FaceRecord>().loops.front();
  for (const EntityId use : writer.Read(outer).payload.Get<detail::LoopRecord>().edge_uses) {
    edges.insert(writer.Read(use).payload.Get<detail::EdgeUseRecord>().edge);
  }
  return edges;
}

// Removes collapsed outer loops and holes of `face`; an error when a loop would pass one vertex twice.
std::expected<bool, ModelError> RepairMergedLoops(detail::MutationWriter& writer, EntityId face, EntityId kept) {
  // The list is taken by value because the loop below erases holes from the face's own list while
  // going through it.
  const auto loops = writer.Read(face).payload.Get<detail::FaceRecord>().loops;
  // An outer loop of two or fewer uses encloses nothing, so the face goes with its holes. Merging
  // two corners of a triangle does this: the edge between them drops out and two uses remain.
  // False tells the caller not to check this face any further.
  if (writer.Read(loops.front()).payload.Get<detail::LoopRecord>().edge_uses.size() <= 2) {
    writer.DeleteFaceWithLoops(face);
    return false;
  }
  for (const EntityId loop : loops) {
    const auto uses = writer.Read(loop).payload.Get<detail::LoopRecord>().edge_uses;
    if (uses.size() > 2) {
      std::set<EntityId> starts;
      for (const EntityId use_id : uses) {
        const detail::EdgeUseRecord& use = writer.Read(use_id).payload.Get<detail::EdgeUseRecord>();
        const detail::EdgeRecord& edge = writer.Read(use.edge).payload.Get<detail::EdgeRecord>();
        // A reversed use runs from the edge's end to its start, so this picks the vertex where the
        // use begins. In a simple loop each vertex begins one use; a failed insert means the
        // boundary passes that vertex twice.
        if (!starts.insert(use.reversed ? edge.end : edge.start).second) {
          return std::unexpected(MergeVertexError("merging would pinch a face", {kept.GetValue(), face.GetValue()}));
        }
      }
      continue;
    }
    // Only a hole can get here, since a collapsed outer loop has already returned. Its uses, its
    // entry in the face and then the loop itself are removed, and the face lives on.
    for (const EntityId use : uses) writer.Delete(use);
    detail::Erase(writer.Edit(face).payload.Get<detail::FaceRecord>().loops, loop);
    writer.Delete(loop);
  }
  return true;
}

// Runs on the edited records with the writer still open, so an error here comes before Finish. The
// order matters for what is reported: plane first, then area, crossing, holes and finally
// coinciding faces.
std::optional<ModelError> CheckMergedFace(detail::ModelState& state, const detail::MutationWriter& writer,
                                          uint64_t context, EntityId face, EntityId kept, bool moved) {
  const std::vector<uint64_t> ids{kept.GetValue(), face.GetValue()};
  if (!detail::IsFacePlanar(state, face)) return MergeVertexError("merging would bend a face out of its plane", ids);
  const detail::PolygonSet polygons = detail::FaceLoopPolygons(state, face, {});
  if (!geometry::PolygonNormal(polygons.front())) return MergeVertexError("merging would degenerate a face", ids);
  // The crossing test is needed only if a corner changed place. When both vertices were at one
  // point, the outline keeps its shape.
  if (moved && !detail::extrusion::HasSimpleBoundaries(polygons, detail::MakePolygonFrame(polygons))) {
    return MergeVertexError("merging would make a face cross itself", ids);
  }
  if (std::optional<ModelError> holes = detail::CheckFaceHoles(state, face, context, detail::kStrictHoleMode)) {
    return holes;
  }
  const std::set<EntityId> outer = OuterLoopEdgeSet(writer, face);
  // A face with the same outer boundary must share every one of its edges, so looking around any
  // single edge finds it. The set isn't empty, because faces with two or fewer outer uses were
  // deleted earlier.
  for (const EntityId use : state.EdgeUsesAtEdge(context, *outer.begin())) {
    const EntityId other = state.entities[use].payload.Get<detail::EdgeUseRecord>().face;
    if (other != face && OuterLoopEdgeSet(writer, other) == outer) {
      return MergeVertexError("merging would make two faces coincide", {face.GetValue(), other.GetValue()});
    }
  }
  return std::nullopt;
}

}  // namespace

// Sorts the merged vertex's edges, gathers all that depends on them, then edits, repairs and
// checks the faces in one writer scope. `kept` stays where it is and `merged` is deleted. The
// steps before the writer only read, so a refusal there has touched nothing.
std::expected<void, ModelError> Entities::MergeVertices(const ModelOperation& operation, const Vertex& kept,
                                                        const Vertex& merged) const {
  auto locked =
      detail::LockActiveState(state_, operation, "merging vertices requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  for (const Vertex* vertex : {&kept, &merged}) {
    if (!Contains(*vertex)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "vertex is outside the drawing context"));
    }
  }
  const EntityId k = kept.GetId();
  const EntityId m = merged.GetId();
  if (k == m) return std::unexpected(MergeVertexError("a vertex can't merge with itself", {k.GetValue()}));

  const auto edge_record = [&](EntityId edge) -> const detail::EdgeRecord& {
    return state.entities[edge].payload.Get<detail::EdgeRecord>();
  };
  const auto position = [&](EntityId vertex) {
    return state.entities[vertex].payload.Get<detail::VertexRecord>().position;
  };
  std::map<EntityId, EntityId> joins_of_kept;
  // Maps each neighbour of the kept vertex to the edge leading there. If several edges reach the
  // same neighbour, try_emplace keeps the first.
  for (const EntityId edge : state.EdgesAtVertex(context_, k))
    joins_of_kept.try_emplace(OtherEnd(edge_record(edge), k), edge);
  std::set<EntityId> collapsing;
  std::map<EntityId, EntityId> duplicates;
  std::vector<EntityId> moving;
  const std::vector<EntityId> edges_of_merged(state.EdgesAtVertex(context_, m).begin(),
                                              state.EdgesAtVertex(context_, m).end());
  for (const EntityId edge : edges_of_merged) {
    const EntityId other = OtherEnd(edge_record(edge), m);
    // Each edge gets one of three fates. With edges m-k, m-c and m-d, and k already joined to c,
    // m-k collapses, m-c is a duplicate of k-c, and m-d moves to become k-d.
    if (other == k) {
      collapsing.insert(edge);
    } else if (const auto join = joins_of_kept.find(other); join != joins_of_kept.end()) {
      duplicates.emplace(edge, join->second);
    } else {
      // The neighbour is a different vertex at the kept one's position, so moving the edge would
      // leave it without length.
      if (cgmath::LengthSquared(position(other) - position(k)) <= kMergeSamePointSquared) {
        return std::unexpected(MergeVertexError("merging would collapse an edge", {edge.GetValue()}));
      }
      moving.push_back(edge);
    }
  }
  std::map<EntityId, std::vector<EntityId>> uses_of;
  std::set<EntityId> faces_around;
  std::set<EntityId> curves;
  for (const EntityId edge : edges_of_merged) {
    const std::span<const EntityId> uses = state.EdgeUsesAtEdge(context_, edge);
    // The uses and faces are recorded before any edit, because the steps below rewrite the links
    // from which they are found.
    uses_of[edge].assign(uses.begin(), uses.end());
    for (const EntityId use : uses) faces_around.insert(state.entities[use].payload.Get<detail::EdgeUseRecord>().face);
    if (const detail::OptionalId curve = edge_record(edge).curve) curves.insert(*curve);
  }
  // Measured now, while the merged vertex still has a live record to read a position from.
  const bool moved = cgmath::LengthSquared(position(m) - position(k)) > kMergeSamePointSquared;

  detail::MutationWriter writer(state);
  for (const EntityId edge : moving) {
    detail::EdgeRecord& record = writer.Edit(edge).payload.Get<detail::EdgeRecord>();
    (record.start == m ? record.start : record.end) = k;
  }
  for (const EntityId edge : collapsing) {
    for (const EntityId use : uses_of[edge]) {
      const EntityId loop = writer.Read(use).payload.Get<detail::EdgeUseRecord>().loop;
      // A collapsed edge drops out of each loop it was in. The loop stays closed, since the edges
      // on either side now meet at the kept vertex.
      detail::Erase(writer.Edit(loop).payload.Get<detail::LoopRecord>().edge_uses, use);
      writer.Delete(use);
    }
  }
  for (const auto& [edge, kept_edge] : duplicates) {
    const detail::EdgeRecord& duplicate = writer.Read(edge).payload.Get<detail::EdgeRecord>();
    const EntityId start_after = duplicate.start == m ? k : duplicate.start;
    // Compares directions as they stand after the merge. If the duplicate ran m to c and the kept
    // edge runs c to k, `start_after` is k but the kept edge starts at c, so the uses must flip to
    // go on running the same way round.
    const bool flip = writer.Read(kept_edge).payload.Get<detail::EdgeRecord>().start != start_after;
    for (const EntityId use : uses_of[edge]) {
      detail::EdgeUseRecord& record = writer.Edit(use).payload.Get<detail::EdgeUseRecord>();
      record.edge = kept_edge;
      if (flip) record.reversed = !record.reversed;
    }
    const detail::SharedPluginData& kept_data =
        writer.Read(kept_edge).payload.Get<detail::EdgeRecord>().attributes->plugin_data;
    // The duplicate is about to be deleted, so its plugin data is merged into the surviving edge
    // first. The kept edge is edited only when the merge gives a different pointer.
    detail::SharedPluginData data = detail::MergeSharedPluginData(kept_data, duplicate.attributes->plugin_data);
    if (data != kept_data)
      writer.Edit(kept_edge).payload.Get<detail::EdgeRecord>().attributes.Set(&detail::EdgeAttributes::plugin_data,
                                                                              std::move(data));
  }
  // A curve that touched the merged vertex is dissolved whole: all its edges become plain ones,
  // including those far from the vertex. This comes before the deletions below because the list
  // may hold edges that are about to go.
  for (const EntityId curve : curves) {
    const std::vector<EntityId> curve_edges = detail::CurveEdgeList(writer.Read(curve));
    for (const EntityId edge : curve_edges) writer.Edit(edge).payload.Get<detail::EdgeRecord>().curve.reset();
    writer.Delete(curve);
  }
  // Deletion waits until the uses have been removed or handed over and the moving edges point at
  // the kept vertex, so nothing handled here still refers to what goes.
  for (const EntityId edge : collapsing) writer.Delete(edge);
  for (const auto& [edge, kept_edge] : duplicates) writer.Delete(edge);
  writer.Delete(m);

  std::vector<EntityId> faces_to_check;
  // All faces are repaired before any is checked. The coincidence check reads the loops of
  // neighbouring faces, which must not still hold collapsed ones.
  for (const EntityId face : faces_around) {
    const std::expected<bool, ModelError> kept_face = RepairMergedLoops(writer, face, k);
    if (!kept_face) return std::unexpected(kept_face.error());
    if (*kept_face) faces_to_check.push_back(face);
  }
  for (const EntityId face : faces_to_check) {
    if (std::optional<ModelError> error = CheckMergedFace(state, writer, context_, face, k, moved)) {
      return std::unexpected(std::move(*error));
    }
  }
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), context_, ChangeCategory::kGeometry | ChangeCategory::kTopology);
  return {};
}

}  // namespace model
