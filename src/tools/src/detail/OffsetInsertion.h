// Writing offset contours into a drawing context: runs of segments offset from one curve become one new curve, an
// offset full circle stays a circle, everything else becomes plain edges.
#pragma once

#include <span>

#include "foundation/cgmath/Affine3.h"
#include "model/BoundaryOffset.h"
#include "model/Curve.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "tools/ToolResult.h"

namespace tools::detail {

// `contours` are in world coordinates; `to_world` places `entities` in the world. The first refused insertion
// ends the writing, and the caller drops the operation.
[[nodiscard]] ToolVoidResult InsertOffsetContours(const model::ModelOperation& operation,
                                                  const model::Entities& entities,
                                                  std::span<const model::BoundaryContour> contours,
                                                  std::span<const model::Curve> curves,
                                                  const cgmath::Affine3<double>& to_world);

}  // namespace tools::detail
