// The sweep's public entry points: the preview's polygons, and the sweep published inside the active operation.
#include <utility>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/OperationLock.h"
#include "model/ModelOperation.h"
#include "solids/detail/SweepPlan.h"
#include "topology/detail/Publication.h"

namespace model {

// Uses the same planner as Sweep but takes no operation and publishes nothing. An expired state
// locks to null, which PlanSweep refuses. The result nests faces, loops and points, and includes
// the pieces that replace cut faces as well as the swept faces.
std::expected<std::vector<std::vector<std::vector<cgmath::Point3<double>>>>, ModelError> Face::PrepareSweep(
    std::span<const cgmath::Point3<double>> path) const {
  auto plan = detail::PlanSweep(*this, GetState().lock(), path);
  if (!plan) return std::unexpected(std::move(plan.error()));
  std::vector<std::vector<std::vector<cgmath::Point3<double>>>> polygons;
  polygons.reserve(plan->planned_faces.size());
  for (detail::PlannedFace& face : plan->planned_faces) polygons.push_back(std::move(face.loops));
  return polygons;
}

std::expected<void, ModelError> Face::Sweep(const ModelOperation& operation,
                                            std::span<const cgmath::Point3<double>> path) const {
  auto locked = detail::LockActiveState(GetState(), operation, "Sweep requires the active model operation.", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const std::shared_ptr<detail::ModelState>& state = *locked;
  auto plan = detail::PlanSweep(*this, state, path);
  if (!plan) return std::unexpected(std::move(plan.error()));
  // Reading each face that is about to go makes an unreadable one stop the sweep before anything
  // is published.
  for (const EntityId id : plan->deleted_faces) {
    if (auto read = detail::ReadExtrusionFace(Face(GetState(), id), cgmath::Affine3<double>()); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }
  // The same fallback as in AnalyseSweepNeighbourhood, so the plan is published into the context
  // it was worked out for.
  const uint64_t context = state->FindOwnerContext(GetId()).value_or(0);
  // Nonmanifold edges are let through only when the path sheet was trimmed, the one case in which
  // the plan sets path_sheet_trimmed.
  const detail::PublishOptions options{
      .check_connectivity = false,
      .allow_nonmanifold = plan->path_sheet_trimmed,
      .allowed_edges = {},
      .tolerance = 1e-8,
      .nonmanifold_message = "The sweep would create a nonmanifold boundary.",
      .connectivity_message = "The sweep would break closed oriented connectivity.",
  };
  auto published =
      detail::PublishTopology(state, operation.GetToken(), context, plan->planned_faces, plan->deleted_faces, options);
  if (!published) return std::unexpected(std::move(published.error()));
  return {};
}

}  // namespace model
