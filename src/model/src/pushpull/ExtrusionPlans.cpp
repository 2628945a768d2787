// The push/pull entry points: preparing, planning and applying, with the stamps that keep records fresh.
#include <cmath>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/OperationLock.h"
#include "core/detail/ResolveRecord.h"
#include "model/ExtrusionPlan.h"
#include "model/ModelOperation.h"
#include "model/ValueChecks.h"
#include "pushpull/detail/ExtrudePlanner.h"
#include "topology/detail/Publication.h"

namespace model {
namespace {

// Several tests share one message, so a caller learns that the record no longer fits the model but
// not which stamp differed.
constexpr const char* kStalePreparation = "extrusion preparation is expired, foreign or stale";
constexpr const char* kStalePlan = "extrusion plan is expired, foreign or stale";
constexpr const char* kNeedsOperation = "extrusion requires the active operation for this model";

// A handle can outlive its face, so liveness is looked up again on each call: the id must still
// resolve to a face payload in a model that still exists.
bool IsLiveFace(const Face& face) {
  return detail::ResolveLivePayload<detail::FaceRecord>(face.GetState(), face.GetId(), EntityType::kFace) != nullptr;
}

ModelError Stale(const char* message) {
  return ModelError(ModelError::kInvalidState, message);
}

// The finite test comes first, so NaN and infinity get the geometry error, while a finite distance
// beyond the coordinate range is reported as kInvalidArgument.
std::expected<double, ModelError> FiniteDistance(double distance) {
  if (!std::isfinite(distance)) return std::unexpected(ModelError::Geometry("extrusion distance must be finite"));
  if (!IsInCoordinateRange(distance)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extrusion distance")));
  }
  return distance;
}

}  // namespace

ExtrusionPlan::ExtrusionPlan(std::shared_ptr<const detail::ExtrudePlanData> data) : data_(std::move(data)) {}

const ExtrusionPreview& ExtrusionPlan::GetPreview() const {
  return data_->contents.preview;
}

// Does the work that does not depend on a distance, so one preparation can be planned with many
// distances. The record holds the planner with its caches, a weak link to the model and the stamps
// that PlanPreparedExtrusion compares later.
std::expected<ExtrusionPreparation, ModelError> Face::PrepareExtrusion(const cgmath::Affine3<double>& transform) const {
  const std::shared_ptr<detail::ModelState> state = GetState().lock();
  if (!state || !IsLiveFace(*this)) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "extrusion face is deleted or expired"));
  }
  detail::ExtrudePlanner planner(state, *this, transform);
  if (auto prepared = planner.Prepare(); !prepared) return std::unexpected(std::move(prepared.error()));
  // Read before the record is built, because the planner is moved into it and its plan must not be
  // read after that move.
  const uint64_t context_generation = state->IndexOf(planner.Plan().context_index).stamp;
  return std::make_shared<const detail::ExtrudePreparationData>(detail::ExtrudePreparationData{
      .planner = std::move(planner),
      .model = state,
      .face_id = GetId(),
      .model_revision = state->revision,
      .edit_serial = state->edit_stamp,
      .context_generation = context_generation,
      .instance_generation = state->query_indices.instances_generation,
  });
}

std::expected<ExtrusionPlan, ModelError> PlanPreparedExtrusion(const Face& face,
                                                               const ExtrusionPreparation& preparation,
                                                               double distance) {
  const std::shared_ptr<detail::ModelState> state = face.GetState().lock();
  if (!state || !preparation) return std::unexpected(Stale(kStalePreparation));
  const std::shared_ptr<detail::ModelState> prepared_model = preparation->model.lock();
  // An expired preparation model locks to null, which never equals the live state, so it fails the
  // first comparison. The context index is looked up last: by then the preparation is known to
  // belong to this model at this revision, so its index still has a meaning here.
  if (prepared_model != state || preparation->model_revision != state->revision ||
      preparation->edit_serial != state->edit_stamp || preparation->face_id != face.GetId() || !IsLiveFace(face) ||
      preparation->instance_generation != state->query_indices.instances_generation ||
      preparation->context_generation != state->IndexOf(preparation->planner.Plan().context_index).stamp) {
    return std::unexpected(Stale(kStalePreparation));
  }
  // The preparation is const and may be planned again, so PlanDistance runs on a copy and leaves
  // the prepared planner as it was.
  detail::ExtrudePlanner planner = preparation->planner;
  auto contents = planner.PlanDistance(distance);
  if (!contents) return std::unexpected(std::move(contents.error()));
  return ExtrusionPlan(std::make_shared<const detail::ExtrudePlanData>(detail::ExtrudePlanData{
      .contents = std::move(*contents),
      .model = state,
      .face_id = face.GetId(),
      .model_revision = state->revision,
      .edit_serial = state->edit_stamp,
  }));
}

// The distance is checked before PrepareExtrusion, so a bad number is refused without scanning the
// neighbours.
std::expected<ExtrusionPlan, ModelError> Face::PlanExtrusion(double distance,
                                                             const cgmath::Affine3<double>& transform) const {
  if (auto finite = FiniteDistance(distance); !finite) return std::unexpected(std::move(finite.error()));
  auto preparation = PrepareExtrusion(transform);
  if (!preparation) return std::unexpected(std::move(preparation.error()));
  return PlanPreparedExtrusion(*this, *preparation, distance);
}

std::expected<ExtrusionResult, ModelError> Face::ApplyExtrusionPlan(const ModelOperation& operation,
                                                                    const ExtrusionPlan& plan) const {
  auto locked = detail::LockActiveState(GetState(), operation, kNeedsOperation, true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const std::shared_ptr<detail::ModelState>& state = *locked;
  const std::shared_ptr<const detail::ExtrudePlanData>& data = plan.GetData();
  // The plan names the faces it replaces by id, so it may be applied just to the face, model,
  // revision and edit stamp it was made for. A default plan without data is refused by the same
  // test.
  if (!data || data->model.lock() != state || data->model_revision != state->revision ||
      data->edit_serial != state->edit_stamp || data->face_id != GetId() || !IsLiveFace(*this)) {
    return std::unexpected(Stale(kStalePlan));
  }
  const detail::ExtrudePlanContents& contents = data->contents;
  // A construction puts the source face into replaced_faces first, so an empty set marks a plan
  // that changes nothing. The face is handed back and nothing is published.
  if (contents.replaced_faces.empty()) return ExtrusionResult{.face = *this, .cap_removed = false};

  // Joins the hole edges, recorded when the neighbours lie in the holes alone, with the plan's cut
  // edges. The plan is const and may be shared, so the list is a copy.
  std::vector<detail::PlannedSegment> allowed_edges = contents.inner_loop_edges;
  allowed_edges.insert(allowed_edges.end(), contents.cut_edges.begin(), contents.cut_edges.end());
  // A tee junction starts with an edge that at least three faces use, so the nonmanifold test is
  // relaxed for it, and likewise for partitions.
  const detail::PublishOptions options{
      .check_connectivity = contents.check_closed_shell,
      .allow_nonmanifold = contents.tee_junction || contents.has_partitions,
      .allowed_edges = allowed_edges,
      .tolerance = 1e-9,
      .nonmanifold_message = "extrusion would create a nonmanifold boundary",
      .connectivity_message = "extrusion publication would break closed oriented connectivity",
  };
  auto published = detail::PublishTopology(state, operation.GetToken(), contents.context_index, contents.polygons,
                                           contents.replaced_faces, options);
  if (!published) return std::unexpected(std::move(published.error()));
  ExtrusionResult result{.face = std::nullopt, .cap_removed = contents.preview.cap_removed};
  // The published ids are read by position in contents.polygons, so cap_index must be the cap's
  // place in that list. When the extrusion lands on other faces there is no cap, and the result
  // carries no face.
  if (contents.cap_index) result.face = Face(GetState(), (*published)[*contents.cap_index]);
  return result;
}

// ApplyExtrusionPlan makes the same operation check again; making it here too lets a missing
// operation fail before any planning is done. The plan is applied at once, so its stamps are still
// current.
std::expected<ExtrusionResult, ModelError> Face::Extrude(const ModelOperation& operation, double distance,
                                                         const cgmath::Affine3<double>& transform) const {
  if (auto locked = detail::LockActiveState(GetState(), operation, kNeedsOperation, true); !locked) {
    return std::unexpected(std::move(locked.error()));
  }
  auto plan = PlanExtrusion(distance, transform);
  if (!plan) return std::unexpected(std::move(plan.error()));
  return ApplyExtrusionPlan(operation, *plan);
}

}  // namespace model
