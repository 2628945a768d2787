// The kernel's own texture placement math beside the public part in model/TextureTransforms.h: plane coordinates,
// composing and testing placements, and carrying a placement through a transformation.
#pragma once

#include <optional>

#include "foundation/cgmath/Affine3.h"
#include "foundation/units/LengthUnit.h"
#include "model/TexturePlacement.h"
#include "model/TextureTransforms.h"

namespace model::detail {

// Placements are kept in inches; everything else in the model is in metres.
inline constexpr double kMetresPerInch = units::GetLengthUnit(units::LengthUnit::kInch).metersPerUnit;

inline constexpr UvTransform kIdentityUvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1};

// The normal divided by its length; (0, 0, 1) when it is zero or not finite.
[[nodiscard]] cgmath::Vector3<double> UnitTextureNormal(const cgmath::Vector3<double>& normal);

// A point's coordinates along the default axes, in inches; a point off the plane counts as its projection.
[[nodiscard]] cgmath::Point2<double> PlaneInches(const cgmath::Point3<double>& point, const TextureAxes& axes);

// Row-vector product: (u, v, 1) a b applies a first.
[[nodiscard]] UvTransform MultiplyUvTransforms(const UvTransform& a, const UvTransform& b);

// Every entry finite, and the determinant finite with an absolute value of at least 1e-15.
[[nodiscard]] bool IsInvertibleUvTransform(const UvTransform& m);

// The homogeneous weight of a point under a perspective placement; 1 when there is no usable perspective.
[[nodiscard]] double TexturePerspectiveWeight(const cgmath::Point3<double>& point,
                                              const cgmath::Vector3<double>& normal,
                                              const std::optional<UvTransform>& placement);

// The plane change that takes a frame (origin and unit axes of one plane, already mapped into space) to plane
// coordinates in inches along `axes`.
[[nodiscard]] UvTransform PlaneChangeOntoAxes(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& u,
                                              const cgmath::Vector3<double>& v, const TextureAxes& axes);

// The placement followed by `plane_change`, which maps plane coordinates (inches) of one plane to another's.
// Absent when the product is not finite or singular.
[[nodiscard]] std::optional<UvTransform> ComposeUvTransform(const std::optional<UvTransform>& placement,
                                                            const UvTransform& plane_change);

// The placement under which a texture lies on a face moved by `transform` (its normal then `new_normal`) exactly
// where it lay before; `on_plane` is any point of the face's plane before the move. Absent when that is the default
// projection; the stored placement itself when nothing changes or the result would not be usable.
[[nodiscard]] std::optional<UvTransform> TransformTextureMapping(const std::optional<UvTransform>& stored,
                                                                 const cgmath::Point3<double>& on_plane,
                                                                 const cgmath::Vector3<double>& normal,
                                                                 const cgmath::Affine3<double>& transform,
                                                                 const cgmath::Vector3<double>& new_normal);

}  // namespace model::detail
