// Group and component-instance handles: their reads, renaming, placement and making them unique.
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/OperationLock.h"
#include "core/detail/SameOwner.h"
#include "core/detail/TypedAccess.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/Group.h"
#include "model/ModelOperation.h"
#include "operations/detail/ContainerEdits.h"

namespace model {
namespace {

// Serves the group and component instance handles, which share one ContainerRecord and therefore
// the helpers here. Reads resolve that record on each call, while edits take the operation's lock
// first and then hand the locked state and the token to the functions of ContainerEdits. Making
// instances unique collects (definition, instance) pairs, lets PlanMakeUnique drop what needs no
// copy and calls MakeDefinitionUnique for the rest. A group skips the plan and tests only whether
// its definition has more than one instance.
const detail::ContainerRecord& ContainerOf(const DrawingElement& container) {
  return detail::ResolvePayload<detail::ContainerRecord>(container);
}

// The live container record of `id`, or null.
const detail::ContainerRecord* FindLiveContainer(const detail::ModelState& state, EntityId id) {
  const detail::EntityRecord* record = state.entities.FindLive(id);
  return record == nullptr ? nullptr : record->payload.GetIf<detail::ContainerRecord>();
}

// The record stores just the definition's id, so the handle is built from that id and the
// container's own reference to the model.
ComponentDefinition DefinitionOf(const DrawingElement& container) {
  return ComponentDefinition(container.GetState(), ContainerOf(container).definition);
}

// An unset id gives an empty result. Neither the definition nor an enclosing container is searched
// for a material instead.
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

// True when MakeInstancesUnique would have something to copy. For a definition with three
// instances, two of them give true and all three give false, since nothing else uses it then.
bool CanMakeInstancesUnique(std::span<const ComponentInstance> instances) {
  if (instances.empty()) return false;
  // The first instance decides which model the others must belong to. The shared pointer keeps
  // that model's state alive while the records are read.
  const std::shared_ptr<detail::ModelState> state = instances.front().GetState().lock();
  if (state == nullptr) return false;
  std::vector<std::pair<EntityId, EntityId>> pairs;
  for (const ComponentInstance& instance : instances) {
    // One instance of another model, or an erased one further down, makes the whole answer false
    // even if the rest could be made unique.
    if (!detail::SameOwner(instance.GetState(), state)) return false;
    const detail::ContainerRecord* container = FindLiveContainer(*state, instance.GetId());
    if (container == nullptr) return false;
    pairs.emplace_back(container->definition, instance.GetId());
  }
  return !detail::PlanMakeUnique(*state, pairs).empty();
}

// Every instance is checked before the first edit, so one bad entry refuses the list with the
// model unchanged. An empty list, or one that needs no copies, succeeds without edits.
std::expected<void, ModelError> MakeInstancesUnique(const ModelOperation& operation,
                                                    std::span<const ComponentInstance> instances) {
  auto locked = detail::LockActiveState(operation.GetModel(), operation, "invalid component operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  std::vector<std::pair<EntityId, EntityId>> pairs;
  for (const ComponentInstance& instance : instances) {
    // Ownership is tested before the lookup because an id has meaning only within its own model:
    // the same number could name an unrelated entity here.
    const detail::ContainerRecord* container =
        detail::SameOwner(instance.GetState(), *locked) ? FindLiveContainer(state, instance.GetId()) : nullptr;
    if (container == nullptr) {
      return std::unexpected(ModelError(ModelError::kInvalidState, "invalid component operation"));
    }
    pairs.emplace_back(container->definition, instance.GetId());
  }
  // Listed instances of one definition share a single copy: with 4 and 7 listed out of 4, 7 and 9,
  // both move to the new definition and 9 keeps the old one. The plan is a separate value, so the
  // edits in the loop do not disturb it, and its map order fixes which definition gets its new
  // name first.
  for (const auto& [definition, listed] : detail::PlanMakeUnique(state, pairs)) {
    detail::MakeDefinitionUnique(state, operation.GetToken(), definition, listed, true);
  }
  return {};
}

// A list of one, so an instance that alone uses its definition succeeds unchanged and otherwise
// gets a copy with a numbered name.
std::expected<void, ModelError> ComponentInstance::MakeUnique(const ModelOperation& operation) const {
  return MakeInstancesUnique(operation, std::span(this, 1));
}

std::expected<void, ModelError> Group::MakeUnique(const ModelOperation& operation) const {
  // IsValid() is passed here where MakeInstancesUnique passes true. The lookup below answers a
  // missing record with the same message, so the caller sees one text for either refusal.
  auto locked = detail::LockActiveState(GetState(), operation, "invalid group operation", IsValid());
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::ContainerRecord* group = FindLiveContainer(state, GetId());
  if (group == nullptr) return std::unexpected(ModelError(ModelError::kInvalidState, "invalid group operation"));
  // A group that is the only user of its definition succeeds without a copy.
  if (state.InstancesOf(group->definition).size() > 1) {
    const EntityId self = GetId();
    // The last argument is false, so the copied definition keeps its name, unlike that of a
    // component instance. The local id gives the span something to point at.
    detail::MakeDefinitionUnique(state, operation.GetToken(), group->definition, std::span(&self, 1), false);
  }
  return {};
}

std::expected<void, ModelError> DrawingElement::SetName(const ModelOperation& operation, std::string name) const {
  // An erased receiver is told apart from a missing operation by the kernel body.
  auto locked = detail::LockActiveState(GetState(), operation, "invalid rename operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  return detail::RenameContainer(**locked, GetId(), operation.GetToken(), std::move(name));
}

// Unlike SetName, this passes IsValid() to the lock. The contents_follow argument is left to its
// default, while ChangeAxes sets it when it calls the same function.
std::expected<void, ModelError> DrawingElement::SetTransformation(const ModelOperation& operation,
                                                                  const cgmath::Affine3<double>& transformation) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid container operation", IsValid());
  if (!locked) return std::unexpected(std::move(locked.error()));
  return detail::SetContainerTransformation(**locked, GetId(), operation.GetToken(), transformation);
}

}  // namespace model
