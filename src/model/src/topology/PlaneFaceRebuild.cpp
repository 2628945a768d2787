// Splitting the faces of one plane by all the segments laid on them, captured and rebuilt from their regions once.
#include "topology/detail/PlaneFaceRebuild.h"

#include <utility>

#include "core/detail/FaceIndex.h"
#include "core/detail/ModelState.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/AffectedFaces.h"
#include "topology/detail/CoplanarRebuild.h"
#include "topology/detail/FaceSplitContext.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
namespace {
namespace plane_face_rebuild {

// Every loop edge of the live face lies in the plane.
bool FaceLiesInPlane(const ModelState& state, EntityId face, const Plane& plane) {
  const EntityRecord* record = state.entities.FindLive(face);
  if (record == nullptr) return false;
  const FaceRecord& face_record = record->payload.Get<FaceRecord>();
  // Without this test a face with no loops would pass, as the loop below would find nothing to
  // reject.
  if (face_record.loops.empty()) return false;
  for (const EntityId loop : face_record.loops) {
    for (const EntityId use : std::as_const(state.entities)[loop].payload.Get<LoopRecord>().edge_uses) {
      const EdgeRecord& edge = StoredEdge(state, std::as_const(state.entities)[use].payload.Get<EdgeUseRecord>().edge);
      // Testing the two ends is enough for a straight edge, since a segment between two points of
      // a plane stays in it.
      if (!plane.Contains(StoredPosition(state, edge.start)) || !plane.Contains(StoredPosition(state, edge.end))) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace plane_face_rebuild
}  // namespace

// Gives true when the rebuild was finished or there was no segment to lay, false when the faces'
// loops need a decision this path does not take, and an error when the rebuild itself fails.
std::expected<bool, ModelError> RebuildFacesInPlane(ModelState& state, uint64_t context, const Plane& plane,
                                                    std::span<const EntityId> segment_edges,
                                                    std::span<const EntityId> fill_edges,
                                                    const FaceFillPolicy& face_fill) {
  using namespace plane_face_rebuild;
  if (segment_edges.empty()) return true;
  // A caller's own loop test is never run here: the call ends before anything is captured, since
  // the policy below puts its own callback in that place.
  if (face_fill.accept_loop) return false;
  bool refused = false;
  const FaceFillPolicy refusing{.fill_faces = face_fill.fill_faces,
                                .accept_loop =
                                    [&](std::span<const EntityId>) {
                                      // The flag is captured by reference, so a loop turned down
                                      // deep inside the rebuild is still known after it returns.
                                      refused = true;
                                      return false;
                                    },
                                .fill_reused_edges = face_fill.fill_reused_edges};
  // The split context is constructed from one segment's ends, so the first edge supplies them; the
  // whole list is assigned afterwards.
  const EdgeRecord& first = StoredEdge(state, segment_edges.front());
  FaceSplitContext split(state, context, StoredPosition(state, first.start), StoredPosition(state, first.end),
                         std::nullopt, false, false, false, std::nullopt, refusing);
  split.planes.push_back(plane);
  split.segment_edges.assign(segment_edges.begin(), segment_edges.end());
  split.fill_edges.insert(fill_edges.begin(), fill_edges.end());
  // Every face of the plane that the segments touch or lie in has a box that meets theirs.
  BBox3 box = BBox3::Empty();
  for (const EntityId edge : segment_edges) {
    const EdgeRecord& record = StoredEdge(state, edge);
    box.Grow(StoredPosition(state, record.start));
    box.Grow(StoredPosition(state, record.end));
  }
  // Segments along an axis give a box with no thickness; growing it keeps faces within the
  // tolerance from being missed.
  box = geometry::GrowSearchBox(box, kPlanarTolerance);
  for (const EntityId face : state.GetFaceIndex(context).FindFacesInBox(box, {})) {
    // Meeting the box is only a first filter: a wall crossing a floor's segments meets it too, and
    // is dropped here.
    if (FaceLiesInPlane(state, face, plane)) CaptureFace(split, face);
  }
  if (auto rebuilt = RebuildCoplanarFaces(split); !rebuilt) return std::unexpected(std::move(rebuilt.error()));
  // Both early exits come before Finish, so the writer is finished only when no loop was refused
  // and no error came back.
  if (refused) return false;
  split.writer.Finish();
  return true;
}

}  // namespace model::detail
