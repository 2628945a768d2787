// Whether an edit command applies to the selection of the active editing context. Each answer is false for an
// empty selection and fails with code 5 "Selection is outside the active drawing context" when the selection does
// not lie directly in that context; the interface reads a failure as false.
#pragma once

#include <expected>
#include <span>

#include "application/document/DocumentError.h"
#include "application/selection/SelectionChecks.h"
#include "model/DrawingElement.h"
#include "tools/EditContext.h"
#include "tools/SolidOperation.h"

namespace application {

using tools::SolidOperation;

using EditCheck = std::expected<bool, document::DocumentError>;

// Some selected element is a group or component instance.
EditCheck CanExplode(const tools::EditContext& context);
// Some definition among the selected component instances is also placed outside the selection.
EditCheck CanMakeUnique(const tools::EditContext& context);
// Some selected element is a face, group or component instance.
EditCheck CanIntersect(const tools::EditContext& context);
// Some selected element is an edge; Divide and Soften ask the same.
EditCheck CanMakeFaces(const tools::EditContext& context);
// Some selected edge is soft or smooth.
EditCheck CanUnsoften(const tools::EditContext& context);
// Every selected element is a group or component instance, and their number fits the operation: exactly two for
// Subtract, Trim and Split, at least two for Union and Intersect, at least one for Outer Shell.
EditCheck CanCombineSolids(const tools::EditContext& context, SolidOperation operation);
// The same count and kinds over any list of elements; an operation outside the six never fits.
bool FitsSolidOperation(std::span<const model::DrawingElement> elements, SolidOperation operation);

}  // namespace application
