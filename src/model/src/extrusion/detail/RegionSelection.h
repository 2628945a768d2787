// Planar area questions answered by one mechanism: overlay the boundaries of coplanar polygons, keep the pieces
// whose two sides a predicate tells apart, and return the regions they bound where the predicate holds.
#pragma once

#include <expected>
#include <functional>
#include <span>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "model/ModelError.h"

namespace model::detail::extrusion {

// Several face polygons.
using PolygonSetList = std::vector<PolygonSet>;
// Decides, for a point in the plane's coordinates, whether it belongs to the area asked for.
using RegionPredicate = std::function<bool(cgmath::Point2<double>)>;

// Every loop of every polygon of `sets`, whatever its role, is boundary: edges are split where they touch or cross,
// each piece is kept when the predicate differs just left and just right of its middle, and every region those
// pieces bound whose inside satisfies the predicate is returned, in discovery order, as a face polygon: the outer
// loop counter-clockwise about the plane's normal, holes (the regions directly nested in it) clockwise, and points
// lying on the line between their neighbours dropped from loops of four points or more. Edges no longer than
// kPlanarTolerance are ignored. The polygons are expected to lie in `plane`.
[[nodiscard]] PolygonSetList SelectRegions(std::span<const PolygonSet> sets, const Plane& plane,
                                           const RegionPredicate& predicate);

// SelectRegions, then ValidatePolygon on each result in order; the first refusal is returned unchanged.
[[nodiscard]] std::expected<PolygonSetList, ModelError> SelectValidRegions(const PolygonSetList& sets,
                                                                           const Plane& plane,
                                                                           const RegionPredicate& predicate);

// No area of `a` lies outside `b` (each face polygon inside its outer loop and outside its holes); an empty `a` is
// covered by anything.
[[nodiscard]] bool Covered(const PolygonSet& a, const PolygonSet& b, const Plane& plane);

// Some area lies inside both face polygons; faces that only share an edge or a corner do not overlap.
[[nodiscard]] bool Overlap(const PolygonSet& a, const PolygonSet& b, const Plane& plane);

}  // namespace model::detail::extrusion
