// Planning a multi-face extrusion: the public entry, the argument checks, and the driver that runs the planner's
// steps in their fixed order and hands out the plan.
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/OperationLock.h"
#include "core/detail/WorldReach.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/MultiFaceExtrusion.h"
#include "model/StopCheck.h"
#include "model/ValueChecks.h"

namespace model {

namespace detail::extrusion {

namespace {

// A transform whose linear part has a determinant this small in absolute value cannot be inverted.
constexpr double kSingularDeterminant = 1e-15;
// A distance this small moves nothing.
constexpr double kZeroDistance = 1e-9;

}  // namespace

// Must pass before a planner is constructed, because the constructor inverts the transform.
std::expected<void, ModelError> ExtrudeFacesPlanner::CheckArguments(double distance,
                                                                    const cgmath::Affine3<double>& transform) {
  if (!std::isfinite(distance)) return std::unexpected(ModelError::Geometry("The extrusion distance must be finite."));
  if (!IsInCoordinateRange(distance)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extrusion distance")));
  }
  // The translation is not tested: only the linear part decides whether the frame can be measured in.
  for (const Vector3& axis : {transform.XAxis(), transform.YAxis(), transform.ZAxis()}) {
    if (!cgmath::IsFinite(axis)) {
      return std::unexpected(ModelError(ModelError::kInvalidArgument, "extrusion transform must be finite"));
    }
  }
  // Finite axes can still overflow here: a scale of 1e150 on each axis gives infinity. A scale of
  // 1e-6 gives 1e-18 and is refused, while a mirroring transform passes because only the absolute
  // value counts.
  const double determinant = transform.Determinant();
  if (!std::isfinite(determinant) || std::abs(determinant) <= kSingularDeterminant) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, "extrusion transform must be invertible"));
  }
  return {};
}

// Good for one call per planner: the steps add to the planner's own members, and the new faces are
// moved out at the end. The first step that fails or finds a stop request ends the planning with
// its error.
std::expected<ExtrudeFacesPlanData, ModelError> ExtrudeFacesPlanner::Plan(std::span<const EntityId> face_ids,
                                                                          std::optional<EntityId> reference_face) {
  if (auto collected = CollectFaces(face_ids); !collected) return std::unexpected(std::move(collected.error()));
  if (StopRequested()) return std::unexpected(StoppedError());
  if (auto grouped = BuildSurfaces(reference_face); !grouped) return std::unexpected(std::move(grouped.error()));

  ExtrudeFacesPlanData plan;
  plan.context = context;
  // Comes after `BuildSurfaces`, so the normals already face their group's side. The point is the
  // first corner of the face where it stands now, before any move.
  for (const EntityId face : face_order) {
    const FaceInfo& info = faces.at(face);
    plan.planes.push_back({KeyPosition({info.loops.front().front().from, -1}), info.normal});
  }
  // The plan then holds the planes and the faces in place as preview, with no faces to delete or
  // add.
  if (std::abs(distance) <= kZeroDistance) {
    for (const EntityId face : face_order) plan.preview_polygons.push_back(FaceLoopPolygons(state, face, transform));
    return plan;
  }

  if (StopRequested()) return std::unexpected(StoppedError());
  // Has to precede the group step, which asks `KeyPosition` for moved copies and would fail its
  // check without their positions.
  if (auto solved = SolveVertexPositions(); !solved) return std::unexpected(std::move(solved.error()));
  for (int32_t group = 0; group < group_count; ++group) {
    if (StopRequested()) return std::unexpected(StoppedError());
    if (auto built = BuildGroupSurfaces(group); !built) return std::unexpected(std::move(built.error()));
  }
  // Each finishing pass goes over every new face: the stop is asked between them.
  for (void (ExtrudeFacesPlanner::*pass)() :
       {&ExtrudeFacesPlanner::MergeWalls, &ExtrudeFacesPlanner::ReshapeSurroundingFaces,
        &ExtrudeFacesPlanner::SnapMovedVertices, &ExtrudeFacesPlanner::SimplifyLoops,
        &ExtrudeFacesPlanner::SplitEdgesAtVertices}) {
    // The passes work on shared members, so their order matters: splitting comes last and cuts the
    // loops as the earlier passes left them.
    if (StopRequested()) return std::unexpected(StoppedError());
    (this->*pass)();
  }
  // Checked only now, so that the checks see the loops after all reshaping and cutting.
  if (auto checked = CheckNewFaces(); !checked) return std::unexpected(std::move(checked.error()));
  if (auto checked = CheckCollisions(); !checked) return std::unexpected(std::move(checked.error()));

  // Read after the passes, because splitting adds the unselected faces it rebuilt to those being
  // replaced.
  plan.deleted_faces = RemovedFaces();
  for (const auto& [key, position] : vertex_positions) {
    // The plan stores vertices in the model's own coordinates, while its planes and preview
    // polygons stay in the transformed frame.
    const Point3 mapped = inverse(position);
    // A finite position can still overflow under the inverse of a transform with a very small
    // scale.
    if (!cgmath::IsFinite(mapped))
      return std::unexpected(ModelError::Geometry("Extrude would make nonfinite geometry."));
    if (!IsInCoordinateRange(mapped)) {
      return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extruded geometry")));
    }
    plan.vertex_positions.emplace_hint(plan.vertex_positions.end(), key, mapped);
  }
  std::vector<Point3> moved;
  moved.reserve(plan.vertex_positions.size());
  for (const auto& [key, position] : plan.vertex_positions) moved.push_back(position);
  // Each point has passed the range test alone; this test takes them together with the context
  // they will join.
  if (!PointsStayInRange(state, context, moved)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extruded geometry")));
  }
  for (size_t index = 0; index < new_faces.size(); ++index) {
    if (StopRequested()) return std::unexpected(StoppedError());
    const NewFace& face = new_faces[index];
    for (const KeyLoop& loop : face.loops) {
      for (size_t j = 0; j < loop.size(); ++j) {
        const EdgeKey edge = MakeEdgeKey(loop[j], loop[(j + 1) % loop.size()]);
        // Neighbouring faces meet the same edge key, so it is planned at the first meeting and
        // shared from then on.
        if (!plan.edge_plans.contains(edge)) plan.edge_plans.emplace(edge, PlanEdge(edge));
      }
    }
    // `preview_excluded` holds indices into `new_faces`, such as those of the base faces left
    // under a free-standing sheet. The loop therefore counts by index, and reordering the list
    // would hide the wrong faces.
    if (!preview_excluded.contains(index)) plan.preview_polygons.push_back(LoopPositions(face.loops));
  }
  // Moved only after the loop above, which still reads the faces for edges and preview.
  plan.new_faces = std::move(new_faces);
  return plan;
}

}  // namespace detail::extrusion

// Checks the context, then the faces, then the numbers, so the first of these that fails decides
// the error. The planner lives only for this call, and the plan is what remains.
std::expected<FaceExtrusionPlan, ModelError> Entities::PlanFaceExtrusion(
    std::span<const Face> faces, double distance, bool separate_faces, const cgmath::Affine3<double>& transform,
    const std::optional<Face>& reference_face) const {
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  // The order of the tests matters: the state must exist before its contexts are counted, and the
  // index must be in range before `live` is read.
  if (state == nullptr || context_ >= state->contexts.size() || !state->contexts[context_].live) {
    return std::unexpected(detail::InvalidContextError(context_));
  }
  if (faces.empty()) return std::unexpected(ModelError::Geometry("Select faces to extrude."));
  std::vector<EntityId> face_ids;
  std::set<EntityId> accepted;
  for (const Face& face : faces) {
    if (!Contains(face)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "face does not belong to this drawing context",
                                        {face.GetId().GetValue()}, {context_}));
    }
    // Repeats are dropped and the first mention keeps its place: A, B, A becomes A, B.
    // `CollectFaces` relies on this.
    if (accepted.insert(face.GetId()).second) face_ids.push_back(face.GetId());
  }
  // A reference face of another model, or one that no longer resolves, is ignored.
  std::optional<EntityId> reference;
  // A valid reference that is not among the selected faces has no effect either, since
  // `BuildSurfaces` looks for it only inside the groups.
  if (reference_face && reference_face->GetState().lock() == state && reference_face->IsValid()) {
    reference = reference_face->GetId();
  }

  if (auto checked = detail::extrusion::ExtrudeFacesPlanner::CheckArguments(distance, transform); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  detail::extrusion::ExtrudeFacesPlanner planner(state, context_, transform, distance, separate_faces);
  std::expected<detail::ExtrudeFacesPlanData, ModelError> planned = planner.Plan(face_ids, reference);
  if (!planned) return std::unexpected(std::move(planned.error()));
  // These values record which model, and which state of it, the plan was computed from.
  planned->model = state;
  planned->revision = state->revision;
  planned->edit_stamp = state->edit_stamp;
  return std::make_shared<const detail::ExtrudeFacesPlanData>(std::move(*planned));
}

// Gives an empty preview for a null plan.
ExtrusionPreview GetFaceExtrusionPreview(const FaceExtrusionPlan& plan) {
  if (plan == nullptr) return {};
  return ExtrusionPreview{.polygons = plan->preview_polygons};
}

// The planes follow the order in which the faces were first named, and are present even when the
// distance moves nothing. A null plan gives an empty list.
std::vector<FaceExtrusionPlane> GetFaceExtrusionPlanes(const FaceExtrusionPlan& plan) {
  std::vector<FaceExtrusionPlane> planes;
  if (plan == nullptr) return planes;
  planes.reserve(plan->planes.size());
  for (const detail::FacePlane& plane : plan->planes) planes.push_back({plane.point, plane.normal});
  return planes;
}

}  // namespace model
