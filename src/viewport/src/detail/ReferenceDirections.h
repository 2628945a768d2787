// The extra inference directions a reference point offers: the direction of what it was snapped to, and the
// directions at right angles to it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "detail/Inference.h"
#include "foundation/cgmath/Point.h"

namespace viewport::detail {

// The world direction (not normalised) of the edge or line the first suitable record lies on: an Endpoint's,
// Midpoint's or On Edge's edge, an On Line's direction, a Perpendicular's edge or direction. Records of other
// kinds, and edges that are no longer live, are passed over.
std::optional<cgmath::Vector3<double>> ReferenceDirection(std::span<const Inference> records);

// Appends the unit direction at right angles to `reference` within the plane of normal `normal`, then the part of
// the blue axis at right angles to `reference`, each unless it is parallel to a context axis (red, green, blue) or
// to a direction already listed. Nothing for a reference of no length.
void AddPerpendicularDirections(const cgmath::Vector3<double>& reference, const cgmath::Vector3<double>& normal,
                                const std::array<cgmath::Vector3<double>, 3>& axes,
                                std::vector<cgmath::Vector3<double>>& directions);

}  // namespace viewport::detail
