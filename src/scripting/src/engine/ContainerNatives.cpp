// The natives that read and edit definitions, instances and groups: names, facing, transformation and material.
#include "engine/ContainerNatives.h"

#include <optional>
#include <variant>

#include "engine/KernelResult.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

using Container = std::variant<model::Group, model::ComponentInstance>;

// Argument 0 as a group or an instance; a deleted one is named as such before its type is looked at.
Container ReadContainer(const Call& call) {
  const model::Entity entity = call.GetEntityHandle(0);
  if (!entity.IsValid()) throw ScriptException(ScriptException::kReferenceError, "Entity has been deleted");
  // Only these two types can enter the variant, so code that visits a Container has no third case
  // to handle. Any other live entity, such as a face, ends in the type error.
  switch (entity.GetType()) {
    case model::EntityType::kGroup:
      return model::Group(entity.GetState(), entity.GetId());
    case model::EntityType::kComponentInstance:
      return model::ComponentInstance(entity.GetState(), entity.GetId());
    default:
      throw ScriptException(ScriptException::kTypeError, "Expected a Group or ComponentInstance");
  }
}

// The reference points into `container`, so the variant must outlive its use; callers keep it in a
// named local for this reason. The explicit return type is needed because std::visit requires the
// same result type for both alternatives, here their common base.
const model::DrawingElement& AsElement(const Container& container) {
  return std::visit([](const auto& held) -> const model::DrawingElement& { return held; }, container);
}

// Runs a kernel edit of the script's operation on its target; the edit returns the kernel's answer.
template <typename KernelEdit>
Value EditTarget(Call& call, KernelEdit&& edit) {
  // The edit runs inside the operation, so arguments read by the lambda are also read there, and
  // an exception from a bad one leaves through EditInOperation. The kernel's answer is only
  // unwrapped and not handed on: the script gets an empty value.
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    Unwrap(edit(operation));
    return Value();
  });
}

}  // namespace

// Argument 0 is read as a definition, so passing an instance does not rename the definition behind
// it; a script has to fetch that with ContainerDefinition first.
Value SetDefinitionName(Call& call) {
  return EditTarget(call, [&](const model::ModelOperation& operation) {
    const model::ComponentDefinition definition = call.GetComponentDefinition(0);
    return definition.SetName(operation, call.GetString(1));
  });
}

Value SetDefinitionFacingCamera(Call& call) {
  return EditTarget(call, [&](const model::ModelOperation& operation) {
    const model::ComponentDefinition definition = call.GetComponentDefinition(0);
    return definition.SetFacingCamera(operation, call.GetBoolean(1));
  });
}

// This names the single instance in argument 0 and leaves the name of its definition to
// SetDefinitionName.
Value SetInstanceName(Call& call) {
  return EditTarget(call, [&](const model::ModelOperation& operation) {
    const model::ComponentInstance instance = call.GetComponentInstance(0);
    return instance.SetName(operation, call.GetString(1));
  });
}

// The kernel's answer passes through EditTarget, so the script gets no new object back and goes on
// using the instance it passed.
Value MakeInstanceUnique(Call& call) {
  return EditTarget(
      call, [&](const model::ModelOperation& operation) { return call.GetComponentInstance(0).MakeUnique(operation); });
}

// Groups have their own native because the argument is read with GetGroup, which expects that one
// type, where ReadContainer would take both.
Value MakeGroupUnique(Call& call) {
  return EditTarget(call,
                    [&](const model::ModelOperation& operation) { return call.GetGroup(0).MakeUnique(operation); });
}

Value SetGroupName(Call& call) {
  return EditTarget(call, [&](const model::ModelOperation& operation) {
    const model::Group group = call.GetGroup(0);
    return group.SetName(operation, call.GetString(1));
  });
}

// The generic lambda is instantiated for both alternatives, and GetDefinition must return the same
// type on each for std::visit to compile. It returns by value, so nothing refers to the temporary
// container after the call. The two readers below work the same way.
Value ContainerDefinition(Call& call) {
  return call.MakeEntity(std::visit([](const auto& held) { return held.GetDefinition(); }, ReadContainer(call)));
}

Value ContainerTransformation(Call& call) {
  return call.MakeTransformation(
      std::visit([](const auto& held) { return held.GetTransformation(); }, ReadContainer(call)));
}

// Hands the kernel a transformation to set in place of the current one, while TransformContainer
// hands it one to apply. Both take the same arguments, so swapping them compiles and changes the
// result.
Value SetContainerTransformation(Call& call) {
  return EditTarget(call, [&](const model::ModelOperation& operation) {
    const Container container = ReadContainer(call);
    return AsElement(container).SetTransformation(operation, call.GetTransformation(1));
  });
}

// Since the transformation is applied to the current placement, repeating the call moves the
// container again: a shift by 5 made twice gives 10.
Value TransformContainer(Call& call) {
  return EditTarget(call, [&](const model::ModelOperation& operation) {
    const Container container = ReadContainer(call);
    return AsElement(container).Transform(operation, call.GetTransformation(1));
  });
}

// A container may have no material, which is why this goes through MakeOptionalEntity where
// ContainerDefinition uses MakeEntity.
Value ContainerMaterial(Call& call) {
  return call.MakeOptionalEntity(std::visit([](const auto& held) { return held.GetMaterial(); }, ReadContainer(call)));
}

Value SetContainerMaterial(Call& call) {
  return EditTarget(call, [&](const model::ModelOperation& operation) {
    const model::DrawingElement element = call.GetDrawingElement();
    // Null in argument 1 stands for no material and is tested first, so GetMaterial is only asked
    // to read an argument that is not null.
    const std::optional<model::Material> material =
        call.IsNull(1) ? std::nullopt : std::optional<model::Material>(call.GetMaterial(1));
    return element.SetMaterial(operation, material);
  });
}

}  // namespace scripting::detail
