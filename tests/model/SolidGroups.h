// Box-shaped solid groups for tests outside the kernel, which reach the model only through its public headers.
#pragma once

#include <optional>
#include <string>

#include "SolidShapes.h"
#include "model/ComponentDefinition.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"

namespace model::test {

// A group in `context` holding the box between two corners in a definition of its own, placed by
// `transformation`; `open_side` leaves out that face of the box (see SolidShapes::AddBox), so it is no solid.
inline Group AddBoxGroup(ModelBuilder& builder, const Entities& context, const cgmath::Point3<double>& low,
                         const cgmath::Point3<double>& high, const cgmath::Affine3<double>& transformation = {},
                         std::optional<int> open_side = std::nullopt) {
  const ComponentDefinition definition = builder.AddComponentDefinition("");
  SolidShapes(builder, definition.GetEntities()).AddBox(low, high, open_side);
  return builder.AddGroup(context, "", definition, transformation, std::nullopt, false);
}

}  // namespace model::test
