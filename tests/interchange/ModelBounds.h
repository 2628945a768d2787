// The box of every vertex of a context, nested groups and instances included, in the context's coordinates.
#pragma once

#include <algorithm>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "model/ComponentInstance.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/Vertex.h"

namespace interchange::test {

// Walks a context depth first and widens one box, passed by reference through the whole recursion,
// by the mapped position of each vertex. On the way down, each group or instance composes its own
// placement onto the transform it was given, so a vertex at any depth lands in the coordinates of
// the context where BoundsOf began.
inline void GrowBounds(const model::Entities& context, const cgmath::Affine3<double>& transform,
                       cgmath::BBox3<double>& box) {
  for (const model::Vertex& vertex : context.GetVertices()) {
    const cgmath::Point3<double> p = transform.TransformPoint(vertex.GetPosition());
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
  }
  for (const model::Group& group : context.GetGroups()) {
    GrowBounds(group.GetDefinition().GetEntities(), transform.Compose(group.GetTransformation()), box);
  }
  // A definition placed twice is walked twice, once per placement.
  for (const model::ComponentInstance& instance : context.GetInstances()) {
    GrowBounds(instance.GetDefinition().GetEntities(), transform.Compose(instance.GetTransformation()), box);
  }
}

inline cgmath::BBox3<double> BoundsOf(const model::Entities& context) {
  // The corners are not set here: a context without vertices gives back the default box as it is.
  cgmath::BBox3<double> box;
  GrowBounds(context, {}, box);
  return box;
}

}  // namespace interchange::test
