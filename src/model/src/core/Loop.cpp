// The handle of a loop: a closed chain of edge uses bounding a face.
#include "model/Loop.h"

#include "core/detail/HandleList.h"
#include "core/detail/TypedAccess.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Vertex.h"

namespace model {

std::vector<EdgeUse> Loop::GetEdgeUses() const {
  return detail::MakeHandles<EdgeUse>(GetState(), detail::ResolvePayload<detail::LoopRecord>(*this).edge_uses);
}

Face Loop::GetFace() const {
  return Face(GetState(), detail::ResolvePayload<detail::LoopRecord>(*this).face);
}

// Half the length of the summed cross products of a fan from the first point: the area of the planar polygon
// as it lies after the transformation, whatever its orientation.
double Loop::GetArea(const cgmath::Affine3<double>& transform) const {
  const std::vector<EdgeUse> uses = GetEdgeUses();
  if (uses.empty()) return 0.0;
  const cgmath::Point3<double> p0 = transform(uses.front().GetStart().GetPosition());
  cgmath::Vector3<double> sum{};
  for (const EdgeUse& use : uses) {
    const cgmath::Point3<double> a = transform(use.GetStart().GetPosition());
    const cgmath::Point3<double> b = transform(use.GetEnd().GetPosition());
    sum += cgmath::Cross(a - p0, b - p0);
  }
  return 0.5 * cgmath::Length(sum);
}

}  // namespace model
