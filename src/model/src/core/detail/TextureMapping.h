// Texture placement math: default texture axes, evaluation of a placement, carrying it through a transformation
// and solving it from pins.
#pragma once

#include <expected>
#include <optional>
#include <span>

#include "foundation/cgmath/Affine3.h"
#include "foundation/units/LengthUnit.h"
#include "model/ModelError.h"
#include "model/TexturePlacement.h"

namespace model::detail {

// Placements are kept in inches; everything else in the model is in metres.
inline constexpr double kMetresPerInch = units::GetLengthUnit(units::LengthUnit::kInch).metersPerUnit;

struct TextureAxes {
  cgmath::Vector3<double> u;
  cgmath::Vector3<double> v;
};

// The two unit default texture axes of a plane with normal n ((0, 0, 1) when n is zero or not finite):
// u = (-ny, nx, 0) normalised, or (1, 0, 0) when that is too short; v = n x u.
[[nodiscard]] TextureAxes MakeAxesForNormal(const cgmath::Vector3<double>& normal);

// Every entry finite, and the determinant finite with an absolute value of at least 1e-15.
[[nodiscard]] bool IsInvertibleUvTransform(const UvTransform& m);

// True when the placement is the identity up to its homogeneous scale.
[[nodiscard]] bool IsIdentityUvTransform(const UvTransform& m);

// Texture coordinates, in repeats of the image, that a point shows on a plane with the given normal. A stored
// placement that cannot be inverted is ignored.
[[nodiscard]] cgmath::Point2<double> ComputeTextureUV(const cgmath::Point3<double>& point,
                                                      const cgmath::Vector3<double>& normal, TextureSize size,
                                                      const std::optional<UvTransform>& placement);

// The placement under which a texture lies on a face moved by `transform` (its normal then `new_normal`) exactly
// where it lay before. Absent when that is the default projection; the stored placement when nothing changes or
// the result would not be usable.
[[nodiscard]] std::optional<UvTransform> TransformTextureMapping(const std::optional<UvTransform>& stored,
                                                                 std::span<const cgmath::Point3<double>> outer,
                                                                 const cgmath::Vector3<double>& normal,
                                                                 const cgmath::Affine3<double>& transform,
                                                                 const cgmath::Vector3<double>& new_normal);

// Solves the placement under which each pin's point (projected onto the plane) shows its texture position. The
// pins' uv must already be scaled to lengths in metres. One pin moves the stored placement (absent counts as the
// identity); two give a turn with uniform scale and a move, three an affine placement and four a perspective one,
// whatever was stored. Fails with code 2.
[[nodiscard]] std::expected<UvTransform, ModelError> PlaceTextureByPins(std::span<const TexturePin> pins,
                                                                        const cgmath::Vector3<double>& normal,
                                                                        const std::optional<UvTransform>& stored);

}  // namespace model::detail
