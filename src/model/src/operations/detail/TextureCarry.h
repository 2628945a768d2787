// Picking up how a texture lies on one face and laying it onto another, so that the image runs on across a
// coplanar neighbour or folds over the line where two planes meet.
#pragma once

#include <expected>
#include <optional>

#include "foundation/cgmath/Affine3.h"
#include "model/ModelError.h"
#include "model/TexturePlacement.h"

namespace model::detail {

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

}  // namespace model::detail
