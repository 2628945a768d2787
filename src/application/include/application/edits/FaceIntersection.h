// Intersect Faces: edges drawn into the active editing context wherever the selected faces, and the faces inside
// the selected groups and components, cross other faces.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "application/document/DocumentError.h"
#include "model/DrawingElement.h"
#include "model/Model.h"
#include "tools/EditContext.h"

namespace application {

enum class IntersectScope : uint32_t {
  // Also every visible face outside the active context.
  kModel = 0,
  // Only the selection with itself.
  kSelection = 1,
  // Also every other visible face of the active context, nested groups and components included.
  kContext = 2,
};

// One "Intersect Faces" operation; the edges along the crossings become the selection. Nothing crossing is
// success without a history entry and with the selection kept. Failures are code 5 "Could not intersect faces: "
// and a reason; a failure while gathering faces, among them an active context that cannot be inverted, begins no
// operation.
std::expected<void, document::DocumentError> IntersectSelectedFaces(model::Model& model, tools::EditContext& context,
                                                                    std::span<const model::DrawingElement> elements,
                                                                    uint32_t scope);

}  // namespace application
