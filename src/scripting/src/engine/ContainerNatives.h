// The natives that read and edit component definitions, component instances and groups, and the members shared by
// both kinds of container: the definition they show, their transformation and their material.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value SetDefinitionName(Call& call);
Value SetDefinitionFacingCamera(Call& call);
Value SetInstanceName(Call& call);
Value MakeInstanceUnique(Call& call);
Value MakeGroupUnique(Call& call);
Value SetGroupName(Call& call);
// The container natives take a group or a component instance.
Value ContainerDefinition(Call& call);
Value ContainerTransformation(Call& call);
Value SetContainerTransformation(Call& call);
Value TransformContainer(Call& call);
Value ContainerMaterial(Call& call);
Value SetContainerMaterial(Call& call);

}  // namespace scripting::detail
