// Reading a solid operand, and the error that names an unusable one.
#include "solids/detail/SolidOperandReading.h"

#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Solids.h"

namespace model::detail {

// The entities come from the definition and the transformation is returned beside them, not
// applied; BuildOperandShell receives both. Any other entity type gives nullopt.
std::optional<SolidOperandReading> ReadSolidOperand(const Entity& solid) {
  if (!solid.IsValid()) return std::nullopt;
  if (solid.GetType() == EntityType::kGroup) {
    const Group group(solid.GetState(), solid.GetId());
    return SolidOperandReading{group.GetDefinition().GetEntities(), group.GetTransformation()};
  }
  if (solid.GetType() == EntityType::kComponentInstance) {
    const ComponentInstance instance(solid.GetState(), solid.GetId());
    return SolidOperandReading{instance.GetDefinition().GetEntities(), instance.GetTransformation()};
  }
  return std::nullopt;
}

// The reason found by CheckSolidOperand comes first, and the general wording covers the case where
// it names none. The id tells the caller which operand was refused.
ModelError MakeSolidOperandError(const Entity& solid) {
  return ModelError::Geometry(CheckSolidOperand(solid).value_or("solid tools work on solid groups or components"),
                              {solid.GetId().GetValue()});
}

}  // namespace model::detail
