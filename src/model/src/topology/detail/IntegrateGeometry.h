// Geometry integration: edges and faces just added to a drawing context merged into its planar arrangement.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/DrawingElement.h"
#include "model/ModelError.h"
#include "topology/detail/IntegrationContext.h"

namespace model::detail {

class ModelState;

// Takes the given edges and faces of `context` out and puts their edges back through the face split, so that where
// they touch, cross or overlap existing geometry they split it and are split; each old edge's plugin data and curve
// pass to the edges that now cover it, each new face takes over the attributes of the old face it lies in, and
// faces nothing accounts for go (as `mode` says). Connected pieces of the input with nothing foreign near them, or
// holding a face whose polygon is not valid, stay exactly as they are. Returns the elements in the given order with
// each replaced edge or face in place of what replaced it; elements that are neither edges nor faces come back as
// they are. `elements` must be whole connected pieces: when a vertex or edge to be taken out is also used by an
// edge or face that is not given, the call fails with code 2 naming those, and nothing changes; so it does with
// the face split's error. Runs in one edit scope inside the caller's active operation. A caller that knows a box
// holding every edge and face of the context that is not given passes it as `others_bounds` (an empty box when
// there are none), which spares pieces placed clear of it the context's spatial indices.
[[nodiscard]] std::expected<std::vector<DrawingElement>, ModelError> IntegrateGeometry(
    const std::shared_ptr<ModelState>& state, uint64_t context, std::span<const DrawingElement> elements,
    IntegrationMode mode, const std::optional<cgmath::BBox3<double>>& others_bounds = std::nullopt);

}  // namespace model::detail
