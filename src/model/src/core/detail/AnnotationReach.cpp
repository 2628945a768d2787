// The placed positions of guides and annotations, composed per context, for the world-range check.
#include "core/detail/AnnotationReach.h"

#include "core/detail/AnnotationPoints.h"
#include "core/detail/ConvexHull.h"
#include "core/detail/ModelState.h"
#include "core/detail/WorldReach.h"

namespace model::detail {

// Recurses through PlacedHull into nested definitions and keeps each finished context, so a
// definition placed many times is walked once. The returned reference stays valid while further
// contexts are added, because std::map does not move its elements.
const std::vector<Point3>& AnnotationReach::Hull(uint64_t context) {
  static const std::vector<Point3> kNothing;
  if (const auto known = hulls_.find(context); known != hulls_.end()) return known->second;
  // A failed insert means this context is still being computed further up the call stack. The
  // empty answer is not stored, so the outer call can still record the full one.
  if (context >= state_.contexts.size() || !open_.insert(context).second) return kNothing;
  const ContextContents& contents = state_.contexts[context];
  std::vector<Point3> points;
  for (const MemberIds* list : {&contents.guides, &contents.annotations}) {
    for (const EntityId id : *list) {
      if (const EntityRecord* record = state_.entities.FindLive(id)) AppendAnnotationPoints(record->payload, points);
    }
  }
  // Nesting is at most a few hundred levels deep, which the call stack follows.
  for (const MemberIds* list : {&contents.instances, &contents.groups}) {
    for (const EntityId id : *list) {
      const EntityRecord* record = state_.entities.FindLive(id);
      const auto* container = record ? record->payload.GetIf<ContainerRecord>() : nullptr;
      if (container == nullptr) continue;
      const std::vector<Point3> placed = PlacedHull(container->definition, container->transformation);
      points.insert(points.end(), placed.begin(), placed.end());
    }
  }
  open_.erase(context);
  // Hull corners are enough, because an affine placement keeps the extremes of a point set at its
  // corners. Up to eight points are kept as they are.
  return hulls_[context] = points.size() > 8 ? ConvexHullPoints(points) : std::move(points);
}

std::vector<Point3> AnnotationReach::PlacedHull(EntityId definition, const cgmath::Affine3<double>& placement) {
  const EntityRecord* record = state_.entities.FindLive(definition);
  const auto* payload = record ? record->payload.GetIf<ComponentDefinitionRecord>() : nullptr;
  // A definition that is not live, or an id of another kind of entity, contributes no points.
  if (payload == nullptr) return {};
  std::vector<Point3> placed;
  for (const Point3& point : Hull(payload->context)) placed.push_back(placement.TransformPoint(point));
  return placed;
}

bool PlacedContentsStayInRange(ModelState& state, uint64_t context, EntityId definition,
                               const cgmath::Affine3<double>& placement) {
  if (!PlacementStaysInRange(state, context, definition, placement)) return false;
  // A new object for each check, so no hull from before an edit is reused.
  const std::vector<Point3> annotations = AnnotationReach(state).PlacedHull(definition, placement);
  return annotations.empty() || PointsStayInRange(state, context, annotations);
}

}  // namespace model::detail
