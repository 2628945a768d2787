// Dividing an edge into equal segments by drawing along it.
#include <string>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"

namespace model {

std::expected<std::vector<Edge>, ModelError> Entities::DivideEdge(const ModelOperation& operation, const Edge& edge,
                                                                  int segments) const {
  if (!Contains(edge))
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "the edge must belong to this context"));
  if (segments <= 1) {
    return std::unexpected(ModelError(ModelError::kGeometry, "an edge divides into two or more segments"));
  }
  if (segments > kMaxEdgeDivisions) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument,
                                      "an edge divides into at most " + std::to_string(kMaxEdgeDivisions) + " segments",
                                      {edge.GetId().GetValue()}));
  }
  const cgmath::Point3<double> a = edge.GetStart().GetPosition();
  const cgmath::Point3<double> b = edge.GetEnd().GetPosition();
  const cgmath::Vector3<double> span = b - a;
  if (cgmath::Length(span) / segments <= 1e-9) {
    return std::unexpected(
        ModelError(ModelError::kGeometry, "the segments would be too short", {edge.GetId().GetValue()}));
  }
  auto locked =
      detail::LockActiveState(state_, operation, "edge insertion requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));

  // The pieces are drawn one by one; a failure part way must not leave the edge half divided.
  detail::MutationWriter writer(**locked);
  const FaceFill no_fill;
  for (int i = 1; i < segments; ++i) {
    const double t = static_cast<double>(i) / segments;
    auto split = AddEdge(operation, a, a + span * t, std::nullopt, no_fill);
    if (!split) return std::unexpected(std::move(split.error()));
  }
  auto whole = AddEdge(operation, a, b, std::nullopt, no_fill);
  if (!whole) return std::unexpected(std::move(whole.error()));
  writer.Finish();
  return std::move(whole->edges);
}

}  // namespace model
