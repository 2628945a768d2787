// The handle of a section plane; a context has at most one active plane.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Plane3.h"
#include "model/DrawingElement.h"
#include "model/ModelError.h"

namespace model {

class ModelOperation;

// While a plane is its context's active plane, the geometry on the side its normal points away from is cut away,
// in that context and in every group and component inside it.
class SectionPlane : public DrawingElement {
 public:
  SectionPlane(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kSectionPlane) {}

  // Reads expect a live section plane. The point and the unit normal, which points toward the kept geometry.
  cgmath::Plane3<double> GetPlane() const;
  std::string GetName() const;
  std::string GetSymbol() const;
  bool IsActive() const;

  // Any string, the empty one included.
  [[nodiscard]] std::expected<void, ModelError> SetName(const ModelOperation& operation, std::string name) const;
  [[nodiscard]] std::expected<void, ModelError> SetSymbol(const ModelOperation& operation, std::string symbol) const;
  // Flips the sign of every normal component; the point stays.
  [[nodiscard]] std::expected<void, ModelError> Reverse(const ModelOperation& operation) const;
  // Activating deactivates the other planes of the same context; deactivating touches only this plane.
  [[nodiscard]] std::expected<void, ModelError> SetActive(const ModelOperation& operation, bool active) const;
};

// The plane through `point` with unit `normal` after `transform`, the normal mapped by the inverse transpose of
// its linear part and made unit again; absent for a singular transform or a result that is not finite.
[[nodiscard]] std::optional<cgmath::Plane3<double>> TransformPlane(const cgmath::Point3<double>& point,
                                                                   const cgmath::Vector3<double>& normal,
                                                                   const cgmath::Affine3<double>& transform);

}  // namespace model
