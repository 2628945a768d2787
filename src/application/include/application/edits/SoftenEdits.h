// Softening and smoothing the selected edges: by the angle between their faces, or outright. The bodies take the
// selected elements the handler copied and fail with code 5.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "application/actions/SessionAction.h"
#include "application/document/DocumentError.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/Entities.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// The fold at each edge in degrees, 0 for coplanar faces facing the same way: present only for an edge between
// exactly two different faces that both have a normal.
std::vector<std::optional<double>> MeasureEdgeFaceAngles(const model::Entities& entities,
                                                         std::span<const model::Edge> edges);

// "Could not soften edges: the angle must be from 0 to 180 degrees." for a non-finite angle or one outside 0 to
// 180.
std::expected<void, document::DocumentError> CheckSoftenAngle(double angle);

// One "Soften Edges" operation over the collected edges: an edge folding by at most the angle (coplanar ones only
// when asked) becomes soft, the others hard, and the soft ones smooth when asked. Edges without a measured fold
// keep their flags. No change leaves no history entry; with `amend_revision` equal to the model's revision the
// step amends the entry that made it.
std::expected<void, document::DocumentError> SoftenSelectedEdges(model::Model& model, const model::Entities& entities,
                                                                 std::span<const model::DrawingElement> elements,
                                                                 const SoftenEdgesAction& action,
                                                                 std::optional<uint64_t> amend_revision);

// Writes the given flags to every collected edge in one "Soften Edges", "Unsoften Edges", "Smooth Edges" or
// "Unsmooth Edges" operation (named by the soft flag when given); no change leaves no history entry.
std::expected<void, document::DocumentError> SetSelectedEdgesSoft(model::Model& model,
                                                                  std::span<const model::DrawingElement> elements,
                                                                  const SetEdgesSoftAction& action);

}  // namespace application
