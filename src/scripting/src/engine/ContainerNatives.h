// The natives that read and edit component definitions, component instances and groups, and the members shared by
// both kinds of container: the definition they show, their transformation and their material.
#pragma once

#include "engine/PropertyNatives.h"
#include "scripting/Call.h"

namespace scripting::detail {

inline constexpr NativeFunction DefinitionName =
    ReadProperty<model::ComponentDefinition, &model::ComponentDefinition::GetName>;
Value SetDefinitionName(Call& call);
inline constexpr NativeFunction DefinitionFacingCamera =
    ReadProperty<model::ComponentDefinition, &model::ComponentDefinition::IsFacingCamera>;
Value SetDefinitionFacingCamera(Call& call);
inline constexpr NativeFunction DefinitionEntities =
    ReadProperty<model::ComponentDefinition, &model::ComponentDefinition::GetEntities>;
inline constexpr NativeFunction InstanceName =
    ReadProperty<model::ComponentInstance, &model::ComponentInstance::GetName>;
Value SetInstanceName(Call& call);
Value MakeInstanceUnique(Call& call);
inline constexpr NativeFunction GroupName = ReadProperty<model::Group, &model::Group::GetName>;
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
