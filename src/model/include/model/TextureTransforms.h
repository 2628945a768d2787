// The texture placement math the tools use: the default texture axes of a plane, reading and inverting a
// placement, recognising special placements, solving placements from pins and drags, and sampling how a texture
// lies on one face to carry it onto another. Only computes; callers store placements on faces.
#pragma once

#include <expected>
#include <optional>
#include <span>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/ModelError.h"
#include "model/TexturePlacement.h"

namespace model {

struct TextureAxes {
  cgmath::Vector3<double> u;
  cgmath::Vector3<double> v;
};

// The two unit default texture axes of a plane with normal n (made unit first): u = (-ny, nx, 0) normalised, or
// (1, 0, 0) when that is too short; v = n x u.
[[nodiscard]] TextureAxes MakeAxesForNormal(const cgmath::Vector3<double>& normal);

// No perspective part: m2 and m5 below 1e-12 in magnitude, m8 above it.
[[nodiscard]] bool HasNoUvPerspective(const UvTransform& m);

// True when the placement is the identity up to its homogeneous scale.
[[nodiscard]] bool IsIdentityUvTransform(const UvTransform& m);

// The texture position, in metres, that a point shows on a plane with the given normal. A stored placement that
// cannot be inverted, or that puts the point on its horizon, reads as the default projection.
[[nodiscard]] cgmath::Point2<double> ComputeTextureCoordinates(const cgmath::Point3<double>& point,
                                                               const cgmath::Vector3<double>& normal,
                                                               const std::optional<UvTransform>& placement);

// The same with the plane's axes made once, for the many points of one face.
[[nodiscard]] cgmath::Point2<double> ComputeTextureCoordinatesWithAxes(const cgmath::Point3<double>& point,
                                                                       const TextureAxes& axes,
                                                                       const std::optional<UvTransform>& placement);

// The texture position divided by the size of one repeat: texture coordinates in repeats of the image.
[[nodiscard]] cgmath::Point2<double> ComputeTextureUV(const cgmath::Point3<double>& point,
                                                      const cgmath::Vector3<double>& normal, TextureSize size,
                                                      const std::optional<UvTransform>& placement);
// The same with the plane's axes made once (MakeAxesForNormal).
[[nodiscard]] cgmath::Point2<double> ComputeTextureUVWithAxes(const cgmath::Point3<double>& point,
                                                              const TextureAxes& axes, TextureSize size,
                                                              const std::optional<UvTransform>& placement);

// The point of the plane through `on_plane` that shows a texture position (metres); nothing when the position lies
// on the placement's horizon.
[[nodiscard]] std::optional<cgmath::Point3<double>> PointForTextureCoordinates(
    const cgmath::Point2<double>& position, const cgmath::Point3<double>& on_plane,
    const cgmath::Vector3<double>& normal, const std::optional<UvTransform>& placement);

// Solves the placement under which each pin's point (projected onto the plane) shows its texture position. One pin
// moves the current placement (absent counts as the identity); two give a turn with uniform scale and a move, three
// an affine placement and four a perspective one, whatever was current. Fails with code 2.
[[nodiscard]] std::expected<UvTransform, ModelError> PlaceTextureByPins(std::span<const TexturePin> pins,
                                                                        const cgmath::Vector3<double>& normal,
                                                                        const std::optional<UvTransform>& current);

// The current placement moved so that the texture under `from` comes to lie under `to`.
[[nodiscard]] UvTransform MoveTexture(const std::optional<UvTransform>& current, const cgmath::Vector3<double>& normal,
                                      const cgmath::Point3<double>& from, const cgmath::Point3<double>& to);

// The current placement turned and scaled uniformly about `pivot` so that what lay under `from` comes to lie
// under `to`. Fails with code 2 when either point is at the pivot.
[[nodiscard]] std::expected<UvTransform, ModelError> TurnAndScaleTexture(const std::optional<UvTransform>& current,
                                                                         const cgmath::Vector3<double>& normal,
                                                                         const cgmath::Point3<double>& pivot,
                                                                         const cgmath::Point3<double>& from,
                                                                         const cgmath::Point3<double>& to);

// The current placement with the texture mirrored and turned by quarter turns (taken modulo 4) about a texture
// position (metres) that stays where it is; the mirrors act before the turn, both in texture space.
[[nodiscard]] UvTransform RotateOrFlipTexture(const std::optional<UvTransform>& current,
                                              const cgmath::Point2<double>& centre, int quarter_turns, bool mirror_u,
                                              bool mirror_v);

// A sampled face's texture frame in a common space (such as the root context). A point of the sampled plane with
// default-axes coordinates (s, t) in metres lies at origin + s U + t V there.
struct TextureSample {
  cgmath::Vector3<double> normal;  // unit U x V, or (0, 0, 1) when that is zero
  cgmath::Point3<double> origin;   // the plane's origin (the context origin projected onto it), carried over
  cgmath::Vector3<double> u;       // the default u axis carried over; its length is the scale along it
  cgmath::Vector3<double> v;
  std::optional<UvTransform> placement;  // the sampled face's own, unchanged
};

// `point` and `normal` are the sampled face's, in its own context; `to_common` maps that context to the common
// space.
[[nodiscard]] TextureSample SampleTextureFrame(const std::optional<UvTransform>& placement,
                                               const cgmath::Point3<double>& point,
                                               const cgmath::Vector3<double>& normal,
                                               const cgmath::Affine3<double>& to_common);

// The placement matrix for a target face (a point and the normal in its own context, `to_common` from that context
// to the sample's common space) under which the sampled image continues onto it. Fails with code 2 when the target
// collapses in the common space or the carried placement is not finite and invertible.
[[nodiscard]] std::expected<UvTransform, ModelError> CarryTextureOntoFace(const TextureSample& sample,
                                                                          const cgmath::Point3<double>& point,
                                                                          const cgmath::Vector3<double>& normal,
                                                                          const cgmath::Affine3<double>& to_common);

}  // namespace model
