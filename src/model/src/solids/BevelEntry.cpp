// The entry points of the bevel: checking a request and planning it, and planning and applying in one call.
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/OperationLock.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "solids/detail/BevelPlanner.h"

namespace model {

// Checks the whole request before any planning and turns handles into ids. The planner itself
// reads entities by id without such checks, so this is where foreign or invalid input is refused.
std::expected<BevelPlan, ModelError> Entities::PlanBevel(std::span<const Edge> edges, const BevelOptions& options,
                                                         const cgmath::Affine3<double>& transform,
                                                         std::span<const Face> reference_faces) const {
  // Holding the locked pointer keeps the model state alive until planning ends.
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  if (state == nullptr || context_ >= state->contexts.size() || !state->contexts[context_].live) {
    return std::unexpected(detail::InvalidContextError(context_));
  }
  const bool with_faces = options.profile == BevelProfile::kBevel;
  // The two lists are read by the same index below, so unequal lengths must be refused first.
  if (with_faces && reference_faces.size() != edges.size()) {
    return std::unexpected(ModelError::Geometry("Bevel needs a reference face for each edge."));
  }
  std::vector<EntityId> edge_ids;
  std::vector<EntityId> face_ids;
  std::set<EntityId> seen;
  for (size_t i = 0; i < edges.size(); ++i) {
    const Edge& edge = edges[i];
    if (edge.GetType() != EntityType::kEdge || !Contains(edge)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "edge does not belong to this drawing context",
                                        {edge.GetId().GetValue()}, {context_}));
    }
    if (with_faces) {
      const Face& face = reference_faces[i];
      // The reference face must come from the same model state as the edges. This check runs
      // before repeats are skipped, so even the face given with a repeated edge must be valid.
      if (face.GetState().lock() != state || !face.IsValid() || face.GetType() != EntityType::kFace) {
        return std::unexpected(ModelError(ModelError::kInvalidEntity, "bevel reference face is invalid"));
      }
    }
    // Skips a repeated edge together with its face, which keeps the id lists parallel. Edges A, B,
    // A with faces F, G, H become A, B with F, G: the first face given wins.
    if (!seen.insert(edge.GetId()).second) continue;
    edge_ids.push_back(edge.GetId());
    if (with_faces) face_ids.push_back(reference_faces[i].GetId());
  }

  detail::BevelPlanner planner(state, context_, transform, options);
  std::expected<detail::BevelPlanData, ModelError> planned = planner.Plan(edge_ids, face_ids);
  if (!planned) return std::unexpected(std::move(planned.error()));
  planned->model = state;
  // Records the revision and edit stamp the plan was computed from, which ties its ids and
  // positions to that state of the model.
  planned->revision = state->revision;
  planned->edit_count = state->edit_stamp;
  return std::make_shared<const detail::BevelPlanData>(std::move(*planned));
}

// Applies only a complete plan; a planning error returns before ApplyBevel is called.
std::expected<void, ModelError> Entities::Bevel(const ModelOperation& operation, std::span<const Edge> edges,
                                                const BevelOptions& options, const cgmath::Affine3<double>& transform,
                                                std::span<const Face> reference_faces) const {
  const std::expected<BevelPlan, ModelError> plan = PlanBevel(edges, options, transform, reference_faces);
  if (!plan) return std::unexpected(plan.error());
  return ApplyBevel(operation, *plan);
}

}  // namespace model
