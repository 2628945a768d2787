// Component definition handles: their reads, renaming and the facing-camera flag.
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/TypedAccess.h"
#include "model/ComponentDefinition.h"

namespace model {
namespace {

const detail::ComponentDefinitionRecord& DefinitionRecordOf(const ComponentDefinition& definition) {
  return detail::ResolvePayload<detail::ComponentDefinitionRecord>(definition);
}

// The live definition record of the receiver, or code 0 "invalid component".
std::expected<const detail::ComponentDefinitionRecord*, ModelError> FindDefinitionToEdit(
    const detail::ModelState& state, EntityId id) {
  const detail::EntityRecord* record = state.entities.FindLive(id);
  const auto* definition = record == nullptr || record->type != EntityType::kComponentDefinition
                               ? nullptr
                               : record->payload.GetIf<detail::ComponentDefinitionRecord>();
  if (definition == nullptr) return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid component"));
  return definition;
}

}  // namespace

std::string ComponentDefinition::GetName() const {
  return DefinitionRecordOf(*this).name;
}

bool ComponentDefinition::IsFacingCamera() const {
  return DefinitionRecordOf(*this).facing_camera;
}

Entities ComponentDefinition::GetEntities() const {
  return Entities(GetState(), DefinitionRecordOf(*this).context);
}

std::expected<void, ModelError> ComponentDefinition::SetName(const ModelOperation& operation,
                                                             std::string name) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid rename operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const auto definition = FindDefinitionToEdit(state, GetId());
  if (!definition) return std::unexpected(definition.error());
  if ((*definition)->name == name) return {};
  const uint64_t context = (*definition)->context;

  detail::MutationWriter writer(state);
  writer.Edit(GetId()).payload.Get<detail::ComponentDefinitionRecord>().name = std::move(name);
  state.NoteContextChange(operation.GetToken(), context, ChangeCategory::kMetadata);
  writer.Finish();
  return {};
}

std::expected<void, ModelError> ComponentDefinition::SetFacingCamera(const ModelOperation& operation,
                                                                     bool facing) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid camera facing operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const auto definition = FindDefinitionToEdit(state, GetId());
  if (!definition) return std::unexpected(definition.error());
  if ((*definition)->facing_camera == facing) return {};

  detail::MutationWriter writer(state);
  writer.Edit(GetId()).payload.Get<detail::ComponentDefinitionRecord>().facing_camera = facing;
  writer.Finish();
  return {};
}

}  // namespace model
