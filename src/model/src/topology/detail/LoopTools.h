// Loops of the topology in a plane: their projected outline, whether a face's loops hold a point, and the canonical
// forms that tell whether two loops are the same closed sequence of edge uses.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "core/detail/LoopEdges.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/cgmath/Point.h"

namespace model::detail {

class ModelState;

// A loop's edge uses as (edge, reversed) pairs, rotated to start where the sequence is least; sequences compare
// lexicographically, pairs by edge id and then false before true.
using CanonicalEdgeUses = std::vector<std::pair<EntityId, bool>>;

// The start vertex of each edge use, projected into the plane's frame. Edge and vertex records are read even when
// deleted, so the loops of a face captured before its edges were replaced still give its outline.
[[nodiscard]] std::vector<cgmath::Point2<double>> ProjectLoopEdges(const ModelState& state, const Plane& plane,
                                                                   const LoopEdges& loop);

// `point` lies inside the first loop and outside every other (even-odd), all projected into the plane; false
// without loops.
[[nodiscard]] bool CapturedFaceContains(const ModelState& state, const Plane& plane, std::span<const LoopEdges> loops,
                                        const cgmath::Point2<double>& point);

// Equal for two loops exactly when they are the same closed sequence of edge uses, whatever use each starts at; a
// loop and its reversal differ. Empty for an empty loop.
[[nodiscard]] CanonicalEdgeUses CanonicalLoop(const LoopEdges& loop);

// The canonical loops of every loop after the first (the holes of a face's loops), sorted, so that two faces
// with the same holes in any order and rotation compare equal.
[[nodiscard]] std::vector<CanonicalEdgeUses> CanonicalHoles(std::span<const LoopEdges> loops);

}  // namespace model::detail
