// What an open dialog previews in the viewport, and the 3D text options the 3D text dialog edits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "foundation/cgmath/Point.h"
#include "model/Entity.h"

namespace application {

struct Text3dOptions {
  std::string text;
  // In model units, above 0.
  double height = 0.0;
  // 0 leaves flat faces.
  double depth = 0.0;
  bool stand_upright = false;
  std::string font;
  friend bool operator==(const Text3dOptions&, const Text3dOptions&) = default;
};

struct Text3dPreview {
  Text3dOptions options;
  // The 3D text component under edit; absent for new text.
  std::optional<model::Entity> target;
  // Relative to the viewport's origin; meaningful when `positioned`.
  cgmath::Point2<float> position;
  bool positioned = false;
};

// The Divide dialog's segment count: each selected edge shows the points it would be cut at.
struct DividePreview {
  int32_t count = 0;
  friend bool operator==(const DividePreview&, const DividePreview&) = default;
};

// The dashed bounding box of the selection, while the Create Component dialog is open.
struct SelectionBoxPreview {
  friend bool operator==(const SelectionBoxPreview&, const SelectionBoxPreview&) = default;
};

using DialogPreview = std::variant<DividePreview, Text3dPreview, SelectionBoxPreview>;

}  // namespace application
