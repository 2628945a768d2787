// Placed hulls of contexts and the world-range test of points along every chain of placements above them.
#include "core/detail/WorldReach.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/detail/ConvexHull.h"
#include "model/ValueChecks.h"

namespace model::detail {
namespace {

using Point3 = cgmath::Point3<double>;

bool AllInRange(std::span<const Point3> points) {
  return std::ranges::all_of(points, [](const Point3& point) { return IsInCoordinateRange(point); });
}

// Each live group and instance of the context.
template <typename Visit>
void ForEachPlacementOf(const ModelState& state, const ContextContents& contents, const Visit& visit) {
  for (const MemberIds* list : {&contents.instances, &contents.groups}) {
    for (const EntityId id : *list) {
      const EntityRecord* record = state.entities.FindLive(id);
      if (const auto* container = record ? record->payload.GetIf<ContainerRecord>() : nullptr) visit(*container);
    }
  }
}

}  // namespace

WorldReach::WorldReach(ModelState& state) : state_(state) {}

std::optional<uint64_t> WorldReach::DefinitionContext(EntityId definition) const {
  const EntityRecord* record = state_.entities.FindLive(definition);
  const auto* payload = record ? record->payload.GetIf<ComponentDefinitionRecord>() : nullptr;
  if (payload == nullptr || payload->context >= state_.contexts.size()) return std::nullopt;
  return payload->context;
}

const std::vector<Point3>* WorldReach::KeptHull(uint64_t context) {
  if (const auto known = kept_.find(context); known != kept_.end()) return known->second;
  // Contexts below first, on a stack of its own: nesting may run far deeper than the call stack could follow.
  std::vector<std::pair<uint64_t, bool>> pending{{context, false}};
  while (!pending.empty()) {
    const auto [at, expanded] = pending.back();
    if (!expanded) {
      if (kept_.contains(at)) {
        pending.pop_back();
        continue;
      }
      // Marked first, so that a context met again inside its own contents (a cycle) is not trusted.
      kept_[at] = nullptr;
      if (!HoldsFiniteHull(at)) {
        pending.pop_back();
        continue;
      }
      pending.back().second = true;
      ForEachPlacementOf(state_, state_.contexts[at], [&](const ContainerRecord& container) {
        const std::optional<uint64_t> inner = DefinitionContext(container.definition);
        if (inner && !kept_.contains(*inner)) pending.emplace_back(*inner, false);
      });
      continue;
    }
    pending.pop_back();
    // A change of a placed context drops only that context's hull until the next rebuild: the hull of a context
    // that places others holds only while every one of them keeps its own.
    bool placed_kept = true;
    ForEachPlacementOf(state_, state_.contexts[at], [&](const ContainerRecord& container) {
      const std::optional<uint64_t> inner = DefinitionContext(container.definition);
      placed_kept = placed_kept && inner && kept_.at(*inner) != nullptr;
    });
    if (placed_kept) kept_[at] = &*state_.context_derived[at].hull;
  }
  return kept_.at(context);
}

bool WorldReach::HoldsFiniteHull(uint64_t context) const {
  if (context >= state_.context_derived.size()) return false;
  const std::optional<std::vector<Point3>>& hull = state_.context_derived[context].hull;
  return hull && std::ranges::all_of(*hull, [](const Point3& point) { return cgmath::IsFinite(point); });
}

std::optional<EntityId> WorldReach::OwningDefinition(uint64_t context) {
  if (!owners_) {
    owners_.emplace();
    for (const EntityId id : state_.definitions) {
      if (const std::optional<uint64_t> owned = DefinitionContext(id)) owners_->emplace(*owned, id);
    }
  }
  const auto found = owners_->find(context);
  if (found == owners_->end()) return std::nullopt;
  return found->second;
}

const std::optional<std::vector<Point3>>& WorldReach::ContentHull(uint64_t context) {
  if (const auto known = hulls_.find(context); known != hulls_.end()) return known->second;
  // Contexts below first, without recursion: nesting may run hundreds deep. A context met again while its own
  // contents are pending (a cycle, which the nesting checks refuse anyway) counts as empty.
  std::vector<std::pair<uint64_t, bool>> pending{{context, false}};
  std::set<uint64_t>& open = computing_;
  while (!pending.empty()) {
    auto& [at, expanded] = pending.back();
    if (hulls_.contains(at)) {
      pending.pop_back();
      continue;
    }
    const ContextContents& contents = state_.contexts[at];
    if (const std::vector<Point3>* kept = KeptHull(at)) {
      hulls_[at] = *kept;
      pending.pop_back();
      continue;
    }
    if (!expanded) {
      expanded = true;
      open.insert(at);
      const uint64_t here = at;
      ForEachPlacementOf(state_, contents, [&](const ContainerRecord& container) {
        const std::optional<uint64_t> inner = DefinitionContext(container.definition);
        if (inner && !hulls_.contains(*inner) && !open.contains(*inner)) pending.emplace_back(*inner, false);
      });
      if (pending.back().first != here) continue;
    }
    std::optional<std::vector<Point3>> hull = std::vector<Point3>();
    for (const EntityId id : contents.vertices) {
      const EntityRecord* record = state_.entities.FindLive(id);
      if (const auto* vertex = record ? record->payload.GetIf<VertexRecord>() : nullptr) {
        hull->push_back(vertex->position);
      }
    }
    ForEachPlacementOf(state_, contents, [&](const ContainerRecord& container) {
      if (!hull) return;
      const std::optional<std::vector<Point3>> placed = PlacedHull(container.definition, container.transformation);
      if (placed) {
        hull->insert(hull->end(), placed->begin(), placed->end());
      } else {
        hull.reset();
      }
    });
    if (hull && !std::ranges::all_of(*hull, [](const Point3& point) { return cgmath::IsFinite(point); })) hull.reset();
    if (hull && !hull->empty()) hull = ConvexHullPoints(*hull);
    open.erase(pending.back().first);
    hulls_[pending.back().first] = std::move(hull);
    pending.pop_back();
  }
  return hulls_[context];
}

std::optional<std::vector<Point3>> WorldReach::PlacedHull(EntityId definition,
                                                          const cgmath::Affine3<double>& placement) {
  const std::optional<uint64_t> context = DefinitionContext(definition);
  if (!context) return std::vector<Point3>();
  // Inside ContentHull, a context still open is one of a cycle.
  if (!hulls_.contains(*context) && computing_.contains(*context)) return std::vector<Point3>();
  const std::optional<std::vector<Point3>>& inner = ContentHull(*context);
  if (!inner) return std::nullopt;
  std::vector<Point3> placed;
  placed.reserve(inner->size());
  for (const Point3& point : *inner) {
    placed.push_back(placement.TransformPoint(point));
    if (!cgmath::IsFinite(placed.back())) return std::nullopt;
  }
  return placed;
}

bool WorldReach::StaysInRange(uint64_t context, std::vector<Point3> points) {
  // The contexts above this one, each after every context it places: the reverse post-order of a walk upwards,
  // kept on a stack of its own as nesting may run hundreds deep.
  std::vector<uint64_t> order;
  std::set<uint64_t> seen{context};
  std::vector<std::pair<uint64_t, std::vector<uint64_t>>> walk;
  const auto owners_above = [&](uint64_t at) {
    std::vector<uint64_t> above;
    if (const std::optional<EntityId> definition = at == 0 ? std::nullopt : OwningDefinition(at)) {
      const std::span<const EntityId> placing = state_.InstancesOf(*definition);
      const std::vector<EntityId> instances(placing.begin(), placing.end());
      for (const EntityId instance : instances) {
        if (const std::optional<uint64_t> owner = state_.FindLiveOwnerContext(instance)) above.push_back(*owner);
      }
    }
    return above;
  };
  walk.emplace_back(context, owners_above(context));
  while (!walk.empty()) {
    std::vector<uint64_t>& above = walk.back().second;
    if (above.empty()) {
      order.push_back(walk.back().first);
      walk.pop_back();
      continue;
    }
    const uint64_t next = above.back();
    above.pop_back();
    if (seen.insert(next).second) walk.emplace_back(next, owners_above(next));
  }
  std::ranges::reverse(order);

  std::map<uint64_t, std::vector<Point3>> pending;
  pending[context] = std::move(points);
  for (const uint64_t at : order) {
    std::vector<Point3> here = std::move(pending[at]);
    if (!std::ranges::all_of(here, [](const Point3& point) { return cgmath::IsFinite(point); })) return false;
    if (here.empty()) continue;
    const std::optional<EntityId> definition = at == 0 ? std::nullopt : OwningDefinition(at);
    bool placed = false;
    if (definition) {
      const std::span<const EntityId> placing = state_.InstancesOf(*definition);
      const std::vector<EntityId> instances(placing.begin(), placing.end());
      // The range is a box, so the points lie in it wherever their hull's corners do: the hull pays only where
      // several placements would each copy every point.
      if (instances.size() > 1) here = ConvexHullPoints(here);
      for (const EntityId instance : instances) {
        const std::optional<uint64_t> owner = state_.FindLiveOwnerContext(instance);
        const EntityRecord* record = owner ? state_.entities.FindLive(instance) : nullptr;
        const auto* container = record ? record->payload.GetIf<ContainerRecord>() : nullptr;
        if (container == nullptr) continue;
        placed = true;
        std::vector<Point3>& target = pending[*owner];
        for (const Point3& point : here) target.push_back(container->transformation.TransformPoint(point));
      }
    }
    if (!placed && !AllInRange(here)) return false;
  }
  return true;
}

bool WorldReach::ModelStaysInRange() {
  // The root's own vertices are in its coordinates, which the record checks hold to the range.
  bool in_range = true;
  ForEachPlacementOf(state_, state_.contexts[0], [&](const ContainerRecord& container) {
    if (!in_range) return;
    const std::optional<std::vector<Point3>> placed = PlacedHull(container.definition, container.transformation);
    in_range = placed && AllInRange(*placed);
  });
  return in_range;
}

bool PointsStayInRange(ModelState& state, uint64_t context, std::span<const Point3> points) {
  if (!AllInRange(points)) return false;
  return context == 0 || WorldReach(state).StaysInRange(context, std::vector<Point3>(points.begin(), points.end()));
}

bool PlacementStaysInRange(ModelState& state, uint64_t context, EntityId definition,
                           const cgmath::Affine3<double>& placement) {
  WorldReach reach(state);
  std::optional<std::vector<Point3>> placed = reach.PlacedHull(definition, placement);
  return placed && reach.StaysInRange(context, std::move(*placed));
}

}  // namespace model::detail
