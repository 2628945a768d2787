// Hole normalisation of a built model: faces whose holes overlap, nest or pinch get one hole per connected union
// of their holes' interiors.
#pragma once

#include <cstdint>
#include <expected>

#include "model/Id.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// Rebuilds the holes of every face of every context that the strict hole check rejects and returns how many
// faces it changed. The model is validated first with holes accepted (its error returned before anything changes)
// and, when a face changed, last with them rejected; any failure rolls every face back. Keeps no history; afterwards
// the derived data of every context is stale. Refused (code 4) while an operation is active, whose journal it would
// otherwise take.
[[nodiscard]] std::expected<uint64_t, ModelError> NormalizeBuiltFaces(ModelState& state);

// One face of `context`: false when its holes pass the strict hole check; otherwise its hole loops are replaced by
// loops over its own hole vertices and edges that run along the outlines of the holes' union (hole edges split
// where an outline corner lies on them), and true. Hole edges and vertices are never deleted. Writes through
// `writer` only; on an error the caller rolls back.
[[nodiscard]] std::expected<bool, ModelError> NormalizeFace(ModelState& state, EntityId face, uint64_t context,
                                                            MutationWriter& writer);

}  // namespace model::detail
