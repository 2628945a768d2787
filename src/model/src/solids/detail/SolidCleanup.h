// Tidying a context after a solid operation: erasing edges without breaking the curves they leave, erasing edges
// that bound no face, and deleting vertices no edge uses.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "model/Edge.h"
#include "model/Entities.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// Erases the edges and heals the faces around them; every curve one of them belonged to keeps its remaining runs
// of two or more edges as curves (erasing would otherwise take whole curves). All or nothing.
[[nodiscard]] std::expected<void, ModelError> EraseEdgesKeepingCurves(ModelState& state,
                                                                      const ModelOperation& operation,
                                                                      const Entities& context,
                                                                      std::span<const Edge> edges);

// EraseEdgesKeepingCurves over the context's edges that bound no face; nothing when there are none.
[[nodiscard]] std::expected<void, ModelError> EraseLooseEdges(ModelState& state, const ModelOperation& operation,
                                                              const Entities& context);

// Deletes the context's vertices that no edge uses, inside the caller's scope.
void DeleteUnusedVertices(ModelState& state, const ModelOperation& operation, const Entities& context,
                          MutationWriter& writer);

}  // namespace model::detail
