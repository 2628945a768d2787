// Keeping curves whole chains when edges are reorganised: taking edges out of their curves, breaking curves where
// other edges meet their chain, and dissolving a curve.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "model/Id.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// The edges of a curve or arc curve record, in chain order. Expects one of the two kinds (CHECK).
[[nodiscard]] const std::vector<EntityId>& CurveEdgeList(const EntityRecord& curve);

// Takes `edges` out of the curves they belong to. What remains of each such curve is replaced by plain curves, one
// per run of at least two consecutive remaining edges (the two ends of a closed chain forming one run); single
// edges are left without a curve. Works inside the caller's open scope; notes nothing and does not finish.
void DetachEdgesFromCurves(MutationWriter& writer, uint64_t context, std::span<const EntityId> edges);

// Splits the curves of `context` at those of `vertices` where their chain meets an edge of no curve or of another
// curve; the pieces become plain curves and single edges lose their curve. A curve that still forms one chain is
// left exactly as it was. Works inside the caller's open scope; notes nothing and does not finish.
void RestoreCurveChains(MutationWriter& writer, ModelState& state, uint64_t context,
                        std::span<const EntityId> vertices);

// RestoreCurveChains in a scope of its own, finished: curves broken where new edges crossed them, mended after the
// edit that crossed them has closed its scope.
void RestoreCurveChainsAt(ModelState& state, uint64_t context, std::span<const EntityId> vertices);

// Deletes a curve record and leaves every live edge of its chain without a curve.
void DissolveCurve(MutationWriter& writer, EntityId curve);

}  // namespace model::detail
