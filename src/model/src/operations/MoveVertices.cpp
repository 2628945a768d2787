// Moving chosen vertices of a context, each by its own offset, while the surface model stays valid.
#include <map>
#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/WorldReach.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"
#include "operations/detail/FacePlanarity.h"
#include "operations/detail/FollowMovedVertices.h"
#include "operations/detail/MoveVerticesSteps.h"
#include "topology/detail/CurveChains.h"

namespace model {
namespace {

using VertexOffsets = std::map<EntityId, detail::Vector3>;

// The offset every vertex of the arc moves by, when they all move by the same one; a vertex that is not moved
// counts as moved by zero.
std::optional<detail::Vector3> CommonArcOffset(const detail::MutationWriter& writer, EntityId arc,
                                               const VertexOffsets& offsets) {
  const auto offset_of = [&](EntityId vertex) {
    const auto found = offsets.find(vertex);
    return found == offsets.end() ? detail::Vector3{} : found->second;
  };
  const std::vector<EntityId>& edges = writer.Read(arc).payload.Get<detail::ArcCurveRecord>().edges;
  // An arc with no edges has no common offset; leaving here also keeps the front() below off an
  // empty list.
  if (edges.empty()) return std::nullopt;
  // The start of the first edge sets the reference that both ends of each edge are compared with.
  // The comparison is exact: vertices moved by (0,0,2), (0,0,2) and (0,0,2.5) give no common
  // offset, and neither does an arc with one end left where it was.
  const detail::Vector3 common = offset_of(writer.Read(edges.front()).payload.Get<detail::EdgeRecord>().start);
  for (const EntityId edge_id : edges) {
    const detail::EdgeRecord& edge = writer.Read(edge_id).payload.Get<detail::EdgeRecord>();
    if (offset_of(edge.start) != common || offset_of(edge.end) != common) return std::nullopt;
  }
  return common;
}

}  // namespace

// Arguments are checked and the old geometry is recorded before the writer opens. The positions
// are then written, and the range, collapse and face checks read the moved result. An error from
// those later steps returns before Finish and before the change is noted.
std::expected<void, ModelError> Entities::MoveVertices(const ModelOperation& operation,
                                                       std::span<const Vertex> vertices,
                                                       std::span<const cgmath::Vector3<double>> offsets) const {
  auto locked =
      detail::LockActiveState(state_, operation, "moving vertices requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  // The loop below reads offsets by the index of the vertex, so unequal lengths have to be refused
  // first.
  if (vertices.size() != offsets.size()) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, "each moved vertex needs one offset"));
  }
  VertexOffsets moves;
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (!cgmath::IsFinite(offsets[i])) {
      return std::unexpected(ModelError(ModelError::kInvalidArgument, "vertex offsets must be finite"));
    }
    if (!Contains(vertices[i])) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "vertex is outside the drawing context"));
    }
    // A repeated vertex is refused even when its two offsets agree or are zero, because zero
    // offsets are dropped after this loop has ended.
    if (!moves.emplace(vertices[i].GetId(), offsets[i]).second) {
      return std::unexpected(
          ModelError(ModelError::kInvalidArgument, "each vertex can move once", {vertices[i].GetId().GetValue()}));
    }
  }
  // Vertices that stay put would widen the scope for nothing. When no real move is left, or the
  // request was empty, the call succeeds without opening a writer or noting a change.
  std::erase_if(moves, [](const auto& move) { return move.second == detail::Vector3{}; });
  if (moves.empty()) return {};

  std::vector<EntityId> moved;
  // The map hands out its keys in ascending order, so this list is sorted, as the binary search in
  // CornerPositionsBefore requires.
  for (const auto& [vertex, offset] : moves) moved.push_back(vertex);
  const detail::VertexMoveScope scope = detail::GatherVertexMoveScope(state, context_, moved);
  // Planarity has to be recorded before positions change, since afterwards a face warped by this
  // move looks the same as one that was warped already. A face that is not planar here is left out
  // of the refolding.
  std::vector<EntityId> planar_before;
  for (const EntityId face : scope.faces) {
    if (detail::IsFacePlanar(state, face)) planar_before.push_back(face);
  }
  // This has to run before the edit loop, which overwrites the positions it collects.
  const detail::OldPositions old_positions = detail::CornerPositionsBefore(state, planar_before, moved);

  detail::MutationWriter writer(state);
  std::vector<detail::VertexMove> pairs;
  std::vector<detail::Point3> positions;
  for (const auto& [vertex, offset] : moves) {
    detail::Point3& position = writer.Edit(vertex).payload.Get<detail::VertexRecord>().position;
    // The old point is copied, not referenced, because the next line writes through the reference.
    // A vertex at (1,0,0) with offset (0,0,2) gives the pair (1,0,0), (1,0,2).
    const detail::Point3 before = position;
    position = position + offset;
    pairs.push_back({before, position});
    positions.push_back(position);
  }
  // Finite offsets can still carry a vertex out of the coordinate range, so the resulting points
  // are tested, not the offsets.
  if (!detail::PointsStayInRange(state, context_, positions)) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("resulting vertex position")));
  }
  detail::FollowMovedVertices(writer, state, context_, std::move(pairs), {});
  const std::expected<std::set<EntityId>, ModelError> arcs = detail::CheckVertexMoves(state, context_, scope);
  if (!arcs) return std::unexpected(arcs.error());
  // Refolding comes after the checks, so a face whose outline has lost its normal is rejected
  // before a split is tried on it.
  if (auto refolded = detail::RefoldWarpedFaces(state, writer, context_, planar_before, old_positions); !refolded) {
    return refolded;
  }
  // An arc whose vertices all moved together keeps its shape and takes its center along: offset
  // (0,0,2) turns center (1,1,0) into (1,1,2). With unequal offsets the stored center would no
  // longer fit the points, so the curve is dissolved.
  for (const EntityId arc : *arcs) {
    if (const std::optional<detail::Vector3> common = CommonArcOffset(writer, arc, moves)) {
      detail::Point3& center = writer.Edit(arc).payload.Get<detail::ArcCurveRecord>().center;
      center = center + *common;
    } else {
      detail::DissolveCurve(writer, arc);
    }
  }
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), context_, ChangeCategory::kGeometry | ChangeCategory::kTopology);
  return {};
}

}  // namespace model
