// Resolving published points to vertices, existing ones first.
#include "topology/detail/VertexResolver.h"

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model::detail {

VertexResolver::VertexResolver(MutationWriter& writer, ModelState& state, uint64_t context, double tolerance)
    : writer_(writer), state_(state), context_(context), tolerance_(tolerance) {}

EntityId VertexResolver::Resolve(const Point3& point) {
  // The context's vertex grid learns of every vertex the writer adds, so it finds the new ones as well.
  const Vector3 reach{tolerance_, tolerance_, tolerance_};
  for (const EntityId vertex : state_.VerticesInBox(context_, {point - reach, point + reach})) {
    const auto& position = state_.entities[vertex].payload.Get<VertexRecord>().position;
    if (cgmath::Distance(position, point) <= tolerance_) return vertex;
  }
  const EntityId vertex = writer_.Create(EntityType::kVertex, VertexRecord{point});
  writer_.AddToContext(context_, vertex);
  return vertex;
}

}  // namespace model::detail
