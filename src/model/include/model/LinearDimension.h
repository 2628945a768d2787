// The handle of a linear dimension, and the label drawn for it.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "model/ModelError.h"

namespace model {

class ModelOperation;

// The distance between two measured points, drawn as a line parallel to them and moved away by an offset that
// stays perpendicular to the line from start to end.
class LinearDimension : public DrawingElement {
 public:
  LinearDimension(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kLinearDimension) {}

  // Reads expect a live linear dimension.
  cgmath::Point3<double> GetStart() const;
  cgmath::Point3<double> GetEnd() const;
  cgmath::Vector3<double> GetOffset() const;
  // Empty shows the measured length; otherwise each "<>" stands for it.
  std::string GetText() const;

  // Any override, the empty one included.
  [[nodiscard]] std::expected<void, ModelError> SetText(const ModelOperation& operation, std::string text) const;
};

// The label of a dimension: `length` when `text` is empty, otherwise `text` with every "<>" (left to right, without
// overlap) replaced by `length`.
[[nodiscard]] std::string ExpandDimensionText(std::string_view text, std::string_view length);

}  // namespace model
