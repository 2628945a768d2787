// Preparing a push/pull: the face checked, its loops and plane, its neighbours sorted by how they stand to it, the
// junction it sits on, and the parallel faces that limit how far it may travel.
#include <algorithm>
#include <cmath>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/PolygonValidation.h"
#include "extrusion/detail/RegionSelection.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/StopCheck.h"
#include "pushpull/detail/ExtrudePlanner.h"
#include "pushpull/detail/PlannerGeometry.h"
#include "topology/detail/EdgeJunction.h"

namespace model::detail {
namespace {

bool IsFiniteVector(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

ModelError TransformError(const char* message) {
  return ModelError(ModelError::kInvalidArgument, message);
}

}  // namespace

ExtrudePlanner::ExtrudePlanner(std::shared_ptr<ModelState> state, Face face, const cgmath::Affine3<double>& transform)
    : state_(state.get()), state_ref_(state), face_(std::move(face)), transform_(transform) {}

// Loops are moved into the transform's space once per face and kept, so comparisons with
// face_frame_ are made in one space. A face that is not cached yet needs face_index_, which
// Prepare sets just before the scans.
const PlannedFace& ExtrudePlanner::FacePolygons(EntityId face) {
  auto found = face_cache_.find(face);
  if (found != face_cache_.end()) return found->second;
  PolygonSet loops = face_index_->PolygonsOf(face);
  for (auto& loop : loops) {
    for (Point3& point : loop) point = transform_.TransformPoint(point);
  }
  const FaceRecord& record = state_->entities[face].payload.Get<FaceRecord>();
  PlannedFace planned{.loops = std::move(loops), .attributes = PlannedFaceAttributes::Of(record)};
  return face_cache_.emplace(face, std::move(planned)).first->second;
}

// Tests the corners of all loops against the plane instead of comparing normals, so a parallel
// face at some offset does not pass.
bool ExtrudePlanner::IsCoplanar(EntityId face) {
  return std::ranges::all_of(FacePolygons(face).loops, [&](const auto& loop) {
    return std::ranges::all_of(loop, [&](const Point3& p) { return face_frame_.Contains(p); });
  });
}

std::expected<void, ModelError> ExtrudePlanner::Prepare() {
  if (!face_.IsValid())
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "extrusion face is deleted or expired"));

  for (const Vector3& axis : {transform_.XAxis(), transform_.YAxis(), transform_.ZAxis()}) {
    if (!IsFiniteVector(axis)) return std::unexpected(TransformError("extrusion transform must be finite"));
  }
  inverse_transform_ = transform_.Inverse();
  // The axes are known to be finite by now; mapping the origin both ways also tests the
  // translation and refuses an inverse that came out nonfinite.
  if (!cgmath::IsFinite(transform_.TransformPoint({0, 0, 0})) ||
      !cgmath::IsFinite(inverse_transform_.TransformPoint({0, 0, 0}))) {
    return std::unexpected(TransformError("extrusion transform must be finite and invertible"));
  }

  const std::optional<uint64_t> context = state_->FindOwnerContext(face_.GetId());
  if (!context) return std::unexpected(ModelError(ModelError::kInvalidEntity, "extrusion face has no drawing context"));
  plan_.context_index = *context;

  auto loops = ReadExtrusionFace(face_, transform_);
  if (!loops) return std::unexpected(std::move(loops.error()));
  face_loops_ = std::move(*loops);

  // The first loop is the outer one and gives the frame its normal, so an empty list or an outer
  // loop without area must stop here.
  if (face_loops_.empty() || !geometry::PolygonNormal(face_loops_.front())) {
    return std::unexpected(ModelError::Geometry("extrusion requires a nondegenerate planar face"));
  }
  face_frame_ = MakePolygonFrame(face_loops_);
  const Vector3 n = face_frame_.normal;
  for (size_t i = 0; i < face_loops_.size(); ++i) {
    auto& loop = face_loops_[i];
    const std::optional<Vector3> normal = geometry::PolygonNormal(loop);
    if (!normal) return std::unexpected(ModelError::Geometry("extrusion requires nondegenerate boundary loops"));
    const bool planar =
        std::ranges::all_of(loop, [&](const Point3& p) { return cgmath::IsFinite(p) && face_frame_.Contains(p); });
    if (!planar) return std::unexpected(ModelError::Geometry("extrusion requires a finite planar face"));
    // Holes must wind against the outer loop, because walls are built from the loop edges in
    // order. A hole whose normal has a positive dot product with n is turned round; one with a
    // negative product already runs the right way. Its walls then face into the hole, away from
    // the material.
    if (i > 0 && cgmath::Dot(*normal, n) > 0.0) std::ranges::reverse(loop);
  }
  if (!extrusion::HasSimpleBoundaries(face_loops_, face_frame_)) {
    return std::unexpected(ModelError::Geometry("extrusion requires simple, disjoint boundaries with contained holes"));
  }

  face_index_ = &state_->GetFaceIndex(*context);
  topology_.emplace(*state_, *context);
  shell_walk_ = std::make_shared<ShellWalk>(*topology_);
  shell_walk_->AddSeed(face_.GetId());

  // The order matters: FindParallelFaces skips the attached_faces_ and reads the free_standing_
  // flag that ScanEdges settles.
  if (auto scanned = ScanEdges(); !scanned) return scanned;
  if (auto found = FindParallelFaces(); !found) return found;
  // The scans need not have read the source face itself; caching it now lets copies of the planner
  // start with it.
  FacePolygons(face_.GetId());
  return {};
}

// Visits each edge of each loop and sorts the faces that share it by the absolute dot product of
// their normal with n. Adjacent faces must be planar and have a normal, or the preparation fails.
// The sets and flags filled here steer the construction later.
std::expected<void, ModelError> ExtrudePlanner::ScanEdges() {
  const EntityId self = face_.GetId();
  const Vector3 n = face_frame_.normal;
  const uint64_t context = plan_.context_index;
  bool holes_only = true;
  const auto& face_record = state_->entities[self].payload.Get<FaceRecord>();
  const std::vector<EntityId> loop_ids(face_record.loops.begin(), face_record.loops.end());
  for (size_t j = 0; j < loop_ids.size(); ++j) {
    const auto& loop_record = state_->entities[loop_ids[j]].payload.Get<LoopRecord>();
    const std::vector<EntityId> uses(loop_record.edge_uses.begin(), loop_record.edge_uses.end());
    for (const EntityId use : uses) {
      if (StopRequested()) return std::unexpected(StoppedError());
      const EntityId edge = state_->entities[use].payload.Get<EdgeUseRecord>().edge;
      const auto at_edge = state_->EdgeUsesAtEdge(context, edge);
      const std::vector<EntityId> edge_uses(at_edge.begin(), at_edge.end());
      std::vector<EntityId> faces;
      for (const EntityId u : edge_uses) faces.push_back(state_->entities[u].payload.Get<EdgeUseRecord>().face);
      std::ranges::sort(faces);

      // This counts uses, not distinct faces, so a face that runs along the edge twice counts
      // twice. With two uses there is no junction to classify.
      if (faces.size() >= 3) {
        if (auto classified = ClassifyJunction(edge, edge_uses, faces); !classified) return classified;
      }
      for (const EntityId other : faces) {
        if (other == self) continue;
        free_standing_ = false;
        adjacent_faces_.insert(other);
        const PolygonSet& other_loops = FacePolygons(other).loops;
        const std::optional<Vector3> m = OuterNormal(other_loops);
        if (!m) return std::unexpected(ModelError::Geometry("extrusion encountered a degenerate adjacent face"));
        const Plane plane = MakePolygonFrame(other_loops);
        const bool planar = std::ranges::all_of(other_loops, [&](const auto& loop) {
          return std::ranges::all_of(loop, [&](const Point3& p) { return plane.Contains(p); });
        });
        if (!planar) return std::unexpected(ModelError::Geometry("extrusion encountered a nonplanar adjacent face"));
        const double a = std::abs(cgmath::Dot(n, *m));
        // j is 0 for the outer loop. One neighbour there, or one in a hole that is not parallel to
        // the face, is enough to clear the flag; what remains is a face whose holes are filled by
        // parallel faces.
        if (j == 0 || a < kParallelNormalDot) holes_only = false;
        // A box's side wall gives 0 against its top and is attached. A slope at 45 degrees gives
        // about 0.71 and is oblique if that lies between the two thresholds. A parallel neighbour
        // enters neither set and stays in adjacent_faces_ alone.
        if (a < kPerpendicularDot) {
          attached_faces_.insert(other);
        } else if (a < kParallelNormalDot) {
          oblique_faces_.insert(other);
        }
      }
    }
  }

  if (tee_junction_) return AnalyzeShellJunction();
  // A face without neighbours never clears holes_only, so free_standing_ has to be tested as well.
  only_hole_neighbours_ = !free_standing_ && holes_only && !cross_junction_;
  return {};
}

// Combines two views of the edge: how many neighbours are parallel or perpendicular to the face,
// and how the faces are arranged around the edge. Both must agree before a tee or a crossing is
// accepted.
std::expected<void, ModelError> ExtrudePlanner::ClassifyJunction(EntityId edge, std::span<const EntityId> edge_uses,
                                                                 std::span<const EntityId> faces) {
  const EntityId self = face_.GetId();
  const Vector3 n = face_frame_.normal;
  int parallel = 0;
  int perpendicular = 0;
  for (const EntityId other : faces) {
    if (other == self) continue;
    const std::optional<Vector3> m = OuterNormal(FacePolygons(other).loops);
    // A neighbour without a normal is left out of the counts, but it also stops the loop over the
    // uses below, so the junction then stays kOther.
    if (!m) continue;
    const double a = std::abs(cgmath::Dot(n, *m));
    if (a > kParallelNormalDot) ++parallel;
    if (a < kPerpendicularDot) ++perpendicular;
  }

  const EdgeRecord& edge_record = state_->entities[edge].payload.Get<EdgeRecord>();
  const Point3 start =
      transform_.TransformPoint(state_->entities[edge_record.start].payload.Get<VertexRecord>().position);
  const Point3 end = transform_.TransformPoint(state_->entities[edge_record.end].payload.Get<VertexRecord>().position);
  const Vector3 e = cgmath::Normalized(end - start);
  EdgeJunction junction = EdgeJunction::kOther;
  std::vector<Vector3> sides;
  int64_t balance = 0;
  bool all_normals = true;
  for (const EntityId use : edge_uses) {
    const EdgeUseRecord& record = state_->entities[use].payload.Get<EdgeUseRecord>();
    const std::optional<Vector3> m =
        record.face == self ? std::optional<Vector3>(n) : OuterNormal(FacePolygons(record.face).loops);
    if (!m) {
      all_normals = false;
      break;
    }
    // The normal crossed with the direction of use points from the edge into the face: normal
    // (0,0,1) and direction (1,0,0) give (0,1,0), the left side. The balance counts forward uses
    // minus reversed ones, so a matched pair gives 0.
    sides.push_back(cgmath::Cross(*m, record.reversed ? -e : e));
    balance += record.reversed ? -1 : 1;
  }
  if (all_normals) junction = ClassifyEdgeJunction(sides, balance);

  // A tee is this face, one parallel neighbour and one perpendicular face at the edge; a crossing
  // has two perpendicular faces. Without perpendicular faces and with at most one parallel one,
  // the junction counts as oblique, and the neighbours outside the face's plane are collected.
  if (junction == EdgeJunction::kBranch && parallel == 1 && perpendicular == 1) {
    tee_junction_ = true;
  } else if (junction == EdgeJunction::kCrossing && parallel == 1 && perpendicular == 2) {
    cross_junction_ = true;
  } else if (perpendicular != 0 || parallel > 1) {
    return std::unexpected(ModelError::Geometry("extrusion does not support nonmanifold face boundaries"));
  } else {
    oblique_junction_ = true;
    for (const EntityId other : faces) {
      if (other != self && !IsCoplanar(other)) junction_faces_.insert(other);
    }
  }
  // The flags stay set from edge to edge, so this also refuses a face with a tee on one edge and a
  // crossing on another, where the sum is 2. The same kind on several edges still sums to 1.
  if (int(tee_junction_) + int(cross_junction_) + int(oblique_junction_) > 1) {
    return std::unexpected(ModelError::Geometry("extrusion does not support mixed shell junctions"));
  }
  return {};
}

// Finds parallel faces in front of and behind the source whose outline overlaps it, and derives
// the travel limits from those that cover it fully.
std::expected<void, ModelError> ExtrudePlanner::FindParallelFaces() {
  const EntityId self = face_.GetId();
  const Vector3 n = face_frame_.normal;
  for (const EntityId w : face_index_->FindFacesOverlappingPolygons(face_loops_, face_frame_, transform_)) {
    if (StopRequested()) return std::unexpected(StoppedError());
    const PolygonSet& loops = FacePolygons(w).loops;
    if (w == self || attached_faces_.contains(w)) continue;
    const std::optional<Vector3> m = OuterNormal(loops);
    if (!m || std::abs(cgmath::Dot(n, *m)) < kParallelNormalDot) continue;
    // The faces are parallel, so one corner is enough for the signed distance: positive lies along
    // the normal, negative behind the face.
    const double offset = cgmath::Dot(loops.front().front() - face_frame_.origin, n);
    // A face in the same plane may touch the source but must not overlap it.
    if (std::abs(offset) <= kPlanarTolerance) {
      if (extrusion::Overlap(face_loops_, loops, face_frame_)) {
        return std::unexpected(ModelError::Geometry("extrusion source overlaps another coplanar face"));
      }
      continue;
    }
    // Overlap and cover are tested in the source's plane, so a face at offset 3 is first shifted
    // by -3 along n.
    const PolygonSet moved = TranslatePolygons(loops, n * -offset);
    if (!extrusion::Overlap(face_loops_, moved, face_frame_)) continue;
    const bool covers = extrusion::Covered(face_loops_, moved, face_frame_);
    parallel_faces_.push_back({.face = w, .distance = offset, .covers = covers});
    // A face that covers the source just in part is recorded but sets no limit, and a
    // free-standing source has none at all.
    if (!covers || free_standing_) continue;
    std::optional<double>& limit = offset < 0.0 ? plan_.preview.min_distance : plan_.preview.max_distance;
    // The nearest face on each side wins: covering faces at 5, 3 and -2 leave a maximum of 3 and a
    // minimum of -2.
    if (!limit || std::abs(offset) < std::abs(*limit)) limit = offset;
  }
  return {};
}

}  // namespace model::detail
