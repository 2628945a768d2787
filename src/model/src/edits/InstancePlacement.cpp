// Placing a new instance of an existing component definition.
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "core/detail/AnnotationReach.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/ResolveRecord.h"
#include "core/validation/detail/ValidateModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "model/ValueChecks.h"

namespace model {

// Refuses bad input before the writer opens, then creates the instance and checks the resulting
// model for cycles and depth. These two checks run on the model with the instance in place, so
// they rely on the unfinished writer to take it back when they fail.
std::expected<ComponentInstance, ModelError> Entities::AddInstance(
    const ModelOperation& operation, const ComponentDefinition& definition,
    const cgmath::Affine3<double>& transformation) const {
  auto locked = detail::LockActiveState(state_, operation,
                                        "placing a component requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (!IsValid()) {
    return std::unexpected(detail::InvalidContextError(context_));
  }
  // The id is looked up only if the handle belongs to this model; otherwise it could hit an
  // unrelated record with the same number. A deleted definition also ends up as null.
  const detail::EntityRecord* record =
      detail::ResolveState(definition.GetState()) == &state ? state.entities.FindLive(definition.GetId()) : nullptr;
  if (record == nullptr || record->type != EntityType::kComponentDefinition) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "the component definition is not in this model"));
  }
  if (!IsFiniteInvertible(transformation)) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, "placing a component requires a finite invertible transform"));
  }
  if (!IsInCoordinateRange(transformation)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("component placement")));
  }
  // The transform can be in range while the geometry it moves is not, so the contents of the
  // definition are tested separately at their new place.
  if (!detail::PlacedContentsStayInRange(state, context_, definition.GetId(), transformation)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("placed contents")));
  }

  detail::MutationWriter writer(state);
  const EntityId definition_id = definition.GetId();
  // One group among the users of the definition is enough to refuse it. Nothing has been written
  // at this point.
  for (const EntityId container : state.InstancesOf(definition_id)) {
    if (writer.Read(container).type == EntityType::kGroup) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity,
                                        "a group's definition can't be placed as a component",
                                        {definition_id.GetValue()}));
    }
  }
  detail::ContainerRecord instance;
  instance.definition = definition_id;
  instance.transformation = transformation;
  const EntityId id = writer.Create(EntityType::kComponentInstance, std::move(instance));
  // The instance has to be entered in both lists of the context, the one for instances and the one
  // for elements.
  writer.SetMember(context_, detail::ListNumber::kInstances, id, true);
  writer.SetMember(context_, detail::ListNumber::kElements, id, true);

  const std::array<uint64_t, 1> placed_in{context_};
  // A result here means a cycle was found. Placing definition D into the context of D itself is
  // the shortest case. The search is given just this context, the one that gained an instance.
  if (detail::ValidateDefinitionCycles(state, placed_in)) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity,
                                      "a component can't be placed inside its own definition",
                                      {definition_id.GetValue()}, {context_}));
  }
  if (std::optional<ModelError> too_deep = detail::ValidateNestingDepth(state)) {
    return std::unexpected(std::move(*too_deep));
  }
  // Finishing comes after the last check that can fail; the change note and the returned handle
  // follow only for a kept instance.
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), context_,
                          ChangeCategory::kGeometry | ChangeCategory::kContents | ChangeCategory::kTopology);
  return ComponentInstance(state_, id);
}

}  // namespace model
