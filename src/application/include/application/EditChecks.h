// Whether an edit command applies to the selection of the active editing context. Each answer is false for an
// empty selection and fails with code 5 "Selection is outside the active drawing context" when the selection does
// not lie directly in that context; the interface reads a failure as false.
#pragma once

#include <cstdint>
#include <expected>

#include "application/DocumentError.h"
#include "application/SelectionChecks.h"
#include "tools/EditContext.h"

namespace application {

// The operations on selected solids.
enum class SolidOperation : int32_t {
  kUnion = 0,
  kSubtract = 1,
  kIntersect = 2,
  kTrim = 3,
  kSplit = 4,
  kOuterShell = 5,
};

using EditCheck = std::expected<bool, document::DocumentError>;

// Some selected element is a group or component instance.
EditCheck CanExplode(const document::EditContext& context);
// Some definition among the selected component instances is also placed outside the selection.
EditCheck CanMakeUnique(const document::EditContext& context);
// Some selected element is a face, group or component instance.
EditCheck CanIntersect(const document::EditContext& context);
// Some selected element is an edge; Divide and Soften ask the same.
EditCheck CanMakeFaces(const document::EditContext& context);
// Some selected edge is soft or smooth.
EditCheck CanUnsoften(const document::EditContext& context);
// Every selected element is a group or component instance, and their number fits the operation: exactly two for
// Subtract, Trim and Split, at least two for Union and Intersect, at least one for Outer Shell.
EditCheck CanCombineSolids(const document::EditContext& context, SolidOperation operation);

}  // namespace application
