// The bevel tool's search for the largest distance that still plans, and the edges that stop a larger one. It
// plans repeatedly on the application thread, so its answer is kept for the moves that follow.
#include <utility>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "model/Model.h"
#include "tools/BevelTool.h"

namespace tools {
namespace {

// The halving stops below this fraction of the failing distance: nothing smaller would cure the failure.
constexpr double kSmallestTried = 1e-6;
constexpr int kBisectionSteps = 30;
// The limit stays this far below the largest distance that planned, so that the clamped plan succeeds at once.
constexpr double kLimitMargin = 0.999;

bool SameButDistance(const model::BevelOptions& a, const model::BevelOptions& b) {
  return a.profile == b.profile && a.segments == b.segments && a.angle == b.angle &&
         a.second_distance == b.second_distance;
}

}  // namespace

void BevelLimitCache::Clear() {
  edges.clear();
  faces.clear();
  limit_edges.clear();
  has_limit = false;
  valid = false;
}

std::optional<BevelLimit> BevelTool::FindLimit(ToolContext& context, const model::BevelOptions& options) {
  const uint64_t revision = detail::ModelOf(context).GetRevision();
  const double wanted = options.distance;
  const BevelLimitCache& cache = limit_cache_;
  if (cache.valid && cache.revision == revision && cache.edges == edges_ && cache.faces == reference_faces_ &&
      SameButDistance(cache.options, options)) {
    if (cache.has_limit) {
      if (wanted > cache.limit_value) return BevelLimit{cache.limit_value, cache.limit_edges};
      return std::nullopt;
    }
    if (cache.options.distance >= wanted) return std::nullopt;
  }

  model::BevelOptions trial = options;
  const auto plans = [&](double distance) {
    trial.distance = distance;
    return PlanWith(context, trial);
  };
  double failing = wanted;
  std::optional<double> working;
  while (!working) {
    const double half = failing * 0.5;
    if (half < wanted * kSmallestTried) break;
    if (plans(half)) {
      working = half;
    } else {
      failing = half;
    }
  }

  std::optional<BevelLimit> limit;
  if (working) {
    std::vector<uint64_t> blamed;
    for (int step = 0; step < kBisectionSteps; ++step) {
      const double middle = (*working + failing) * 0.5;
      auto planned = plans(middle);
      if (planned) {
        working = middle;
      } else {
        failing = middle;
        blamed = std::move(planned.error().entity_ids);
      }
    }
    if (blamed.empty()) {
      if (auto planned = plans(wanted); !planned) blamed = std::move(planned.error().entity_ids);
    }
    limit.emplace();
    limit->value = *working * kLimitMargin;
    const model::Model& model = detail::ModelOf(context);
    for (const uint64_t id : blamed) {
      const std::optional<model::Entity> entity = model.FindEntity(model::EntityId(id));
      if (entity && entity->IsValid() && entity->GetType() == model::EntityType::kEdge) {
        limit->edges.push_back(detail::As<model::Edge>(*entity));
      }
    }
  }

  limit_cache_.valid = true;
  limit_cache_.revision = revision;
  limit_cache_.edges = edges_;
  limit_cache_.faces = reference_faces_;
  limit_cache_.options = options;
  limit_cache_.has_limit = limit.has_value();
  limit_cache_.limit_value = limit ? limit->value : 0;
  limit_cache_.limit_edges = limit ? limit->edges : std::vector<model::Edge>{};
  return limit;
}

}  // namespace tools
