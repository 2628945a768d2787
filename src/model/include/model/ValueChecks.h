// The value checks the model applies to coordinates, scenes and placements, public so that importers can test values
// before handing them to the builder and apply the same rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"

namespace model {

struct Scene;

// The supported coordinate range: every coordinate of the model's geometry lies within ±kMaxCoordinate, and so does
// every length, distance and offset that makes or moves it. Squared lengths, cross products and determinants of
// such values stay far from overflow, and the geometry loops that split and heal faces keep a bounded amount of work.
inline constexpr double kMaxCoordinate = 1e9;
// Two points at most this far apart are one point: shorter edges and smaller radii are refused.
inline constexpr double kLengthTolerance = 1e-9;

// Finite and at most kMaxCoordinate in magnitude (NaN fails).
[[nodiscard]] bool IsInCoordinateRange(double value);
[[nodiscard]] bool IsInCoordinateRange(const cgmath::Point3<double>& point);
[[nodiscard]] bool IsInCoordinateRange(const cgmath::Vector3<double>& vector);
// A placement whose twelve numbers all lie in the range: it moves no point of the range further than the range
// allows in one step, so that nested placements stay computable.
[[nodiscard]] bool IsInCoordinateRange(const cgmath::Affine3<double>& transformation);
// "<what> must lie within the supported coordinate range of ±1e9": the kernel's refusal of such a value.
[[nodiscard]] std::string CoordinateRangeMessage(std::string_view what);

// A usable camera (the name is not looked at): finite eye, target and up; field of view in (0, 180) degrees; eye and
// target apart; up not zero and not parallel to the view direction. The projection flag is not checked.
[[nodiscard]] bool IsValidSceneCamera(const Scene& scene);

// All twelve numbers finite and the linear part's determinant finite and larger than 1e-15 in magnitude; no
// limit on scale or shear, and mirrors pass.
[[nodiscard]] bool IsFiniteInvertible(const cgmath::Affine3<double>& transformation);

// Whether the model holds the two positions as one point (closer than its point tolerance): editing merges them, and
// no edge may join them.
[[nodiscard]] bool IsSamePoint(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b);

// The longest chain of component definitions placed one inside another that a model holds: a definition without
// instances counts 1.
inline constexpr uint64_t kMaxComponentNesting = 256;

}  // namespace model
