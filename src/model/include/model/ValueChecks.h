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

// The supported coordinate range: every coordinate of the model's geometry, wherever the placements above it put
// it, lies within ±kMaxCoordinate, and so does every length, distance and offset that makes or moves it. This bound
// is the model's own mend: finite values alone once hung the kernel, and as a double's spacing grows with the
// coordinate past the absolute point tolerance below, faces in tilted planes stop closing (circles in a plane tilted
// on all three axes fail from about 5e5). Within ±1e5 every edit computes its geometry within the tolerance, as the
// edge tests show.
inline constexpr int kMaxCoordinateExponent = 5;
inline constexpr double kMaxCoordinate = [] {
  double power = 1;
  for (int i = 0; i < kMaxCoordinateExponent; ++i) power *= 10;
  return power;
}();
// Two points at most this far apart are one point: shorter edges and smaller radii are refused.
inline constexpr double kLengthTolerance = 1e-9;

// Finite and at most kMaxCoordinate in magnitude (NaN fails).
[[nodiscard]] bool IsInCoordinateRange(double value);
[[nodiscard]] bool IsInCoordinateRange(const cgmath::Point3<double>& point);
[[nodiscard]] bool IsInCoordinateRange(const cgmath::Vector3<double>& vector);
// A placement whose twelve numbers all lie in the range: it moves no point of the range further than the range
// allows in one step, so that nested placements stay computable.
[[nodiscard]] bool IsInCoordinateRange(const cgmath::Affine3<double>& transformation);
// The range as it is named in messages: "the supported coordinate range of ±1e5 m".
[[nodiscard]] std::string CoordinateRangeText();
// "<what> must lie within the supported coordinate range of ±1e5 m": the one refusal of such a value.
[[nodiscard]] std::string CoordinateRangeMessage(std::string_view what);

// A camera frames geometry from outside it, so its eye and target may lie this far out: far enough to frame the
// whole coordinate range with a narrow field of view, near enough that its view arithmetic stays exact.
inline constexpr double kMaxCameraCoordinate = 1000 * kMaxCoordinate;
// Eye or target of a camera: finite and each coordinate at most kMaxCameraCoordinate in magnitude.
[[nodiscard]] bool IsInCameraRange(const cgmath::Point3<double>& point);
// "Camera eye and target must lie within ±1e8 m, a thousand times the supported coordinate range".
[[nodiscard]] std::string CameraRangeMessage();

// A usable camera (the name is not looked at): eye and target in the camera range, finite up; field of view in (0, 180)
// degrees; eye and target apart; up not zero and not parallel to the view direction. The projection flag is not
// checked.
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
// "components are nested more than 256 levels deep, more than Quarvel supports": a reader's refusal.
[[nodiscard]] std::string ComponentNestingMessage();
// "Project component nesting exceeds the supported depth of 256": the save's refusal, and that of the edits that
// would nest deeper, so that what an edit leaves always saves.
[[nodiscard]] std::string ProjectNestingMessage();

}  // namespace model
