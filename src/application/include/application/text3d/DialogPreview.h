// What an open dialog previews in the viewport.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "application/text3d/Text3dParameters.h"
#include "foundation/cgmath/Point.h"
#include "model/ComponentDefinition.h"

namespace application {

// The lettering of the 3D Text window: placed at a screen point or the viewport centre, or drawn on every visible
// copy of the definition under edit.
struct Text3dPreview {
  // Equal parameters give the same outline.
  Text3dParameters parameters;
  // Absent while a new text is being placed.
  std::optional<model::ComponentDefinition> definition;
  // In the view's pick-ray coordinates; absent means the viewport centre.
  std::optional<cgmath::Point2<float>> screen_point;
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
