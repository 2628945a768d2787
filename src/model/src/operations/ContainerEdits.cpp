// Renaming and placing groups and component instances, and the plan of making instances unique.
#include "operations/detail/ContainerEdits.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "operations/detail/FiniteInvertible.h"

namespace model::detail {
namespace {

// The live container and the live context that holds it.
struct OwnedContainer {
  const ContainerRecord* record;
  uint64_t context;
};

std::expected<OwnedContainer, ModelError> FindOwnedContainer(const ModelState& state, EntityId id) {
  const EntityRecord* record = state.entities.FindLive(id);
  const std::optional<uint64_t> context = record == nullptr ? std::nullopt : state.FindLiveOwnerContext(id);
  if (!context) return std::unexpected(ModelError(ModelError::kInvalidEntity, "container has no parent context"));
  const auto* container = record->payload.GetIf<ContainerRecord>();
  if (container == nullptr) return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid container"));
  return OwnedContainer{container, *context};
}

}  // namespace

std::expected<void, ModelError> RenameContainer(ModelState& state, EntityId container, uint64_t token,
                                                std::string name) {
  const auto owned = FindOwnedContainer(state, container);
  if (!owned) return std::unexpected(owned.error());
  if (owned->record->name == name) return {};

  MutationWriter writer(state);
  writer.Edit(container).payload.Get<ContainerRecord>().name = std::move(name);
  writer.Finish();
  state.NoteContextChange(token, owned->context, ChangeCategory::kMetadata);
  return {};
}

std::expected<void, ModelError> SetContainerTransformation(ModelState& state, EntityId container, uint64_t token,
                                                           const cgmath::Affine3<double>& transformation) {
  if (!IsFiniteInvertible(transformation)) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, "container requires a finite invertible transform"));
  }
  const auto owned = FindOwnedContainer(state, container);
  if (!owned) return std::unexpected(owned.error());
  if (owned->record->transformation == transformation) return {};

  MutationWriter writer(state);
  writer.Edit(container).payload.Get<ContainerRecord>().transformation = transformation;
  writer.Finish();
  state.NoteContextChange(token, owned->context, ChangeCategory::kContents | ChangeCategory::kTopology);
  return {};
}

std::map<EntityId, std::vector<EntityId>> PlanMakeUnique(ModelState& state,
                                                         std::span<const std::pair<EntityId, EntityId>> pairs) {
  std::map<EntityId, std::vector<EntityId>> listed;
  for (const auto& [definition, instance] : pairs) listed[definition].push_back(instance);
  std::map<EntityId, std::vector<EntityId>> plan;
  for (auto& [definition, instances] : listed) {
    std::ranges::sort(instances);
    const auto repeats = std::ranges::unique(instances);
    instances.erase(repeats.begin(), repeats.end());
    if (state.InstancesOf(definition).size() > instances.size()) plan.emplace(definition, std::move(instances));
  }
  return plan;
}

}  // namespace model::detail
