// Geometry integration: the order of its steps.
#include "topology/detail/IntegrateGeometry.h"

#include "model/ValueChecks.h"

namespace model::detail {

std::expected<std::vector<DrawingElement>, ModelError> IntegrateGeometry(
    const std::shared_ptr<ModelState>& state, uint64_t context, std::span<const DrawingElement> elements,
    IntegrationMode mode, const std::optional<cgmath::BBox3<double>>& others_bounds) {
  IntegrationContext integration(state, context, mode);
  integration.others_bounds = others_bounds;
  integration.GatherInputs(elements);
  // Copies, exploded contents and boolean results are placed before they come here; the split is not run on any
  // that a placement carried beyond the coordinate range.
  for (const EntityId vertex : integration.input_vertices) {
    if (!IsInCoordinateRange(integration.writer.Read(vertex).payload.Get<VertexRecord>().position)) {
      return std::unexpected(ModelError(ModelError::kInvalidArgument,
                                        "resulting vertex position is outside the supported range", {vertex.GetValue()},
                                        {context}));
    }
  }
  integration.FindUntouchedComponents();
  integration.DropUntouchedGeometry();
  if (integration.edge_copies.empty()) {
    integration.writer.Finish();
    return std::vector<DrawingElement>(elements.begin(), elements.end());
  }
  if (auto whole = integration.CheckWholeComponents(); !whole) return std::unexpected(std::move(whole.error()));

  integration.CollectNearbyFaces();
  if (auto reinserted = integration.ReinsertEdges(); !reinserted) {
    return std::unexpected(std::move(reinserted.error()));
  }
  integration.MapReplacementEdges();
  integration.RebuildCurves();
  integration.AssignNewFaces();
  if (mode != IntegrationMode::kSolidResult) integration.RemoveStrayFaces();
  std::vector<DrawingElement> result = integration.CollectResult(elements);
  integration.writer.Finish();
  return result;
}

}  // namespace model::detail
