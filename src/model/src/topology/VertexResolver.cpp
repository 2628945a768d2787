// Resolving published points to vertices, existing ones first.
#include "topology/detail/VertexResolver.h"

#include <optional>
#include <utility>

#include "core/detail/MutationWriter.h"

namespace model::detail {

VertexResolver::VertexResolver(MutationWriter& writer, uint64_t context, double tolerance, std::vector<Slot> slots)
    : writer_(writer), context_(context), tolerance_(tolerance), slots_(std::move(slots)) {
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(slots_.size());
  for (const Slot& slot : slots_) boxes.push_back({slot.position, slot.position});
  tree_.Build(std::move(boxes));
}

EntityId VertexResolver::Resolve(const Point3& point) {
  const std::vector<size_t> candidates = tree_.Query({point, point}, tolerance_);
  std::optional<EntityId> nearest;
  for (const size_t k : candidates) {
    const Slot& slot = slots_[k];
    if (slot.resolved && cgmath::Distance(slot.position, point) <= tolerance_ && (!nearest || slot.vertex < *nearest)) {
      nearest = slot.vertex;
    }
  }
  if (nearest) return *nearest;

  const EntityId vertex = writer_.Create(EntityType::kVertex, VertexRecord{point});
  writer_.AddToContext(context_, vertex);
  for (auto k = candidates.rbegin(); k != candidates.rend(); ++k) {
    Slot& slot = slots_[*k];
    if (slot.position == point) {
      slot.resolved = true;
      slot.vertex = vertex;
      break;
    }
  }
  return vertex;
}

}  // namespace model::detail
