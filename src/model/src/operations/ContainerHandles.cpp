// Group and component-instance handles: their reads, renaming and placement.
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/OperationLock.h"
#include "core/detail/SameOwner.h"
#include "core/detail/TypedAccess.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/Group.h"
#include "operations/detail/ContainerEdits.h"

namespace model {
namespace {

const detail::ContainerRecord& ContainerOf(const DrawingElement& container) {
  return detail::ResolvePayload<detail::ContainerRecord>(container);
}

ComponentDefinition DefinitionOf(const DrawingElement& container) {
  return ComponentDefinition(container.GetState(), ContainerOf(container).definition);
}

std::optional<Material> MaterialOf(const DrawingElement& container) {
  const detail::OptionalId material = ContainerOf(container).material;
  if (!material) return std::nullopt;
  return Material(container.GetState(), *material);
}

}  // namespace

std::string ComponentInstance::GetName() const {
  return ContainerOf(*this).name;
}
ComponentDefinition ComponentInstance::GetDefinition() const {
  return DefinitionOf(*this);
}
cgmath::Affine3<double> ComponentInstance::GetTransformation() const {
  return ContainerOf(*this).transformation;
}
std::optional<Material> ComponentInstance::GetMaterial() const {
  return MaterialOf(*this);
}

std::string Group::GetName() const {
  return ContainerOf(*this).name;
}
ComponentDefinition Group::GetDefinition() const {
  return DefinitionOf(*this);
}
cgmath::Affine3<double> Group::GetTransformation() const {
  return ContainerOf(*this).transformation;
}
std::optional<Material> Group::GetMaterial() const {
  return MaterialOf(*this);
}

bool CanMakeInstancesUnique(std::span<const ComponentInstance> instances) {
  if (instances.empty()) return false;
  const std::shared_ptr<detail::ModelState> state = instances.front().GetState().lock();
  if (state == nullptr) return false;
  std::vector<std::pair<EntityId, EntityId>> pairs;
  for (const ComponentInstance& instance : instances) {
    if (!detail::SameOwner(instance.GetState(), state)) return false;
    const detail::EntityRecord* record = state->entities.FindLive(instance.GetId());
    const auto* container = record == nullptr ? nullptr : record->payload.GetIf<detail::ContainerRecord>();
    if (container == nullptr) return false;
    pairs.emplace_back(container->definition, instance.GetId());
  }
  return !detail::PlanMakeUnique(*state, pairs).empty();
}

std::expected<void, ModelError> DrawingElement::SetName(const ModelOperation& operation, std::string name) const {
  // An erased receiver is told apart from a missing operation by the kernel body.
  auto locked = detail::LockActiveState(GetState(), operation, "invalid rename operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  return detail::RenameContainer(**locked, GetId(), operation.GetToken(), std::move(name));
}

std::expected<void, ModelError> DrawingElement::SetTransformation(
    const ModelOperation& operation, const cgmath::Affine3<double>& transformation) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid container operation", IsValid());
  if (!locked) return std::unexpected(std::move(locked.error()));
  return detail::SetContainerTransformation(**locked, GetId(), operation.GetToken(), transformation);
}

}  // namespace model
