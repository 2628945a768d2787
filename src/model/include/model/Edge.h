// The handle of a straight edge between two vertices.
#pragma once

#include <array>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "model/DrawingElement.h"
#include "model/ModelError.h"

namespace model {

class Curve;
class Face;
class Material;
class ModelOperation;
class Vertex;

class Edge : public DrawingElement {
 public:
  Edge(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kEdge) {}

  // Expects a live edge (as every accessor here).
  Vertex GetStart() const;
  Vertex GetEnd() const;
  // The ends' positions, read without making handles of the vertices: readers of every edge of a large context
  // on several threads would otherwise pass the model's reference count between them.
  cgmath::Point3<double> GetStartPosition() const;
  cgmath::Point3<double> GetEndPosition() const;
  // Both ends' positions of the live edge `id` of `state`, read without making any handle: even the edge's own
  // would write the shared count on every thread reading many edges side by side.
  static std::array<cgmath::Point3<double>, 2> EndPositions(const std::weak_ptr<detail::ModelState>& state,
                                                            EntityId id);
  // The faces the edge bounds, each once, in the order of their first use of the edge; empty for a loose edge.
  std::vector<Face> GetFaces() const;
  bool IsSoft() const;
  bool IsSmooth() const;
  // Made from the stored id without resolving it.
  std::optional<Material> GetMaterial() const;
  // The distance between the two end points after `transform`.
  double GetLength(const cgmath::Affine3<double>& transform) const;
  // Present when the edge names a live curve; the handle carries the curve record's type.
  std::optional<Curve> GetCurve() const;
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;

  // Edits inside the model's active operation; setting the value the flag already has writes nothing.
  [[nodiscard]] std::expected<void, ModelError> SetSoft(const ModelOperation& operation, bool soft) const;
  [[nodiscard]] std::expected<void, ModelError> SetSmooth(const ModelOperation& operation, bool smooth) const;
};

}  // namespace model
