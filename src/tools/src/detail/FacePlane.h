// A face's plane as the texture tools read it: its normal and the first point of its first loop, in the face's own
// context.
#pragma once

#include <optional>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Face.h"

namespace tools::detail {

struct FacePlane {
  cgmath::Point3<double> point;
  cgmath::Vector3<double> normal;
};

// None for a face without a normal or without loop points.
inline std::optional<FacePlane> PlaneOf(const model::Face& face) {
  if (!face.IsValid()) return std::nullopt;
  const std::optional<cgmath::Vector3<double>> normal = face.GetNormal();
  if (!normal) return std::nullopt;
  const std::vector<std::vector<cgmath::Point3<double>>> loops = face.LoopPolygons(cgmath::Affine3<double>());
  if (loops.empty() || loops.front().empty()) return std::nullopt;
  return FacePlane{loops.front().front(), *normal};
}

}  // namespace tools::detail
