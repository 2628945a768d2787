// Leaving out of a boolean's paste the operand faces whose fate no cut can change, and out of a union's cut the
// crossings that part nothing it keeps.
#pragma once

#include <expected>
#include <vector>

#include "foundation/parallel/StopToken.h"
#include "model/DrawingElement.h"
#include "model/SolidBooleans.h"
#include "solids/detail/BooleanEvaluation.h"
#include "solids/detail/IntersectFacesGeometry.h"

namespace model::detail {

class ModelState;

// Operand `k`'s `elements` (its faces and edges) without the faces that the evaluation would erase whatever cuts
// them, and without the edges only those bound. A face settles so when its box stays clear of another operand's
// faces, no cut reaches across that operand, and lying inside or outside it decides: inside another operand in a
// union; inside the second or outside the first, as the face of the first or the second, in a subtraction; outside
// the other in an intersection. Stopped when the run's stop left faces untried.
[[nodiscard]] std::expected<std::vector<DrawingElement>, parallel::Stopped> LeaveOutSettledFaces(
    const ModelState& state, const SolidOperands& operands, size_t k, SolidBooleanMode mode,
    std::vector<DrawingElement> elements);

// Whether a union's crossing segment lies clear of some operand's faces and inside it: the pieces it would part lie
// inside that operand, so the union need not draw it.
[[nodiscard]] bool SegmentSettlesOut(const SolidOperands& operands, const IntersectionSegment& segment);

}  // namespace model::detail
