// Renaming and placing groups and component instances, and the plan of making instances unique.
#include "operations/detail/ContainerEdits.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/detail/AnnotationReach.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "model/ValueChecks.h"
#include "operations/detail/ContextCopy.h"

namespace model::detail {
namespace {

// The live container and the live context that holds it.
struct OwnedContainer {
  // Points into the model's own storage. The functions below read it only before they edit through
  // a MutationWriter.
  const ContainerRecord* record;
  // Held by value, so it can still be used to note the change once the edit is finished.
  uint64_t context;
};

// A dead id and a live entity without a live owner get the same message. A live, owned entity of
// another kind is told apart by "invalid container".
std::expected<OwnedContainer, ModelError> FindOwnedContainer(const ModelState& state, EntityId id) {
  const EntityRecord* record = state.entities.FindLive(id);
  const std::optional<uint64_t> context = record == nullptr ? std::nullopt : state.FindLiveOwnerContext(id);
  if (!context) return std::unexpected(ModelError(ModelError::kInvalidEntity, "container has no parent context"));
  const auto* container = record->payload.GetIf<ContainerRecord>();
  if (container == nullptr) return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid container"));
  return OwnedContainer{container, *context};
}

// The first "base#n", n = 2, 3, ..., that no definition of the model is named; the base drops a trailing "#digits".
std::string NextNumberedDefinitionName(const ModelState& state, const std::string& source) {
  // Holds the source definition's own name too, as that definition is still in the list.
  std::set<std::string, std::less<>> taken;
  for (const EntityId id : state.definitions) {
    taken.insert(state.entities[id].payload.Get<ComponentDefinitionRecord>().name);
  }
  std::string_view base = source;
  // "Door#3" gives the base "Door", while "Door#" and "Door#a" are kept whole. Only the last group
  // goes, so "A#1#2" becomes "A#1". The test for empty digits is needed because all_of is true for
  // an empty range.
  if (const size_t hash = base.rfind('#'); hash != std::string_view::npos) {
    const std::string_view digits = base.substr(hash + 1);
    const bool numbered = !digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
    if (numbered) base = base.substr(0, hash);
  }
  // If "Door" and "Door#2" exist, copying either one tries "Door#2", finds it taken and returns
  // "Door#3". The loop ends because the set of taken names is finite.
  for (uint64_t n = 2;; ++n) {
    std::string candidate = std::string(base) + "#" + std::to_string(n);
    if (!taken.contains(candidate)) return candidate;
  }
}

}  // namespace

// Giving a container the name it already has succeeds without opening a writer or noting a change.
// The definition it places keeps its own name.
std::expected<void, ModelError> RenameContainer(ModelState& state, EntityId container, uint64_t token,
                                                std::string name) {
  const auto owned = FindOwnedContainer(state, container);
  if (!owned) return std::unexpected(owned.error());
  if (owned->record->name == name) return {};

  MutationWriter writer(state);
  writer.Edit(container).payload.Get<ContainerRecord>().name = std::move(name);
  writer.Finish();
  // The change is noted for the context that holds the container, not for the contents of its
  // definition.
  state.NoteContextChange(token, owned->context, ChangeCategory::kMetadata);
  return {};
}

// The transform is judged before the container is looked up, so a bad transform on a dead
// container is reported as a bad transform.
std::expected<void, ModelError> SetContainerTransformation(ModelState& state, EntityId container, uint64_t token,
                                                           const cgmath::Affine3<double>& transformation,
                                                           bool contents_follow) {
  if (!IsFiniteInvertible(transformation)) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, "container requires a finite invertible transform"));
  }
  if (!IsInCoordinateRange(transformation)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("container transform")));
  }
  const auto owned = FindOwnedContainer(state, container);
  if (!owned) return std::unexpected(owned.error());
  // An exact comparison. An unchanged placement returns before the contents are walked for the
  // range test.
  if (owned->record->transformation == transformation) return {};
  // A transform within range can still carry the contents out of it. The test is skipped when
  // contents_follow is set, as by ChangeAxes, which has already moved the contents the opposite
  // way.
  if (!contents_follow &&
      !PlacedContentsStayInRange(state, owned->context, owned->record->definition, transformation)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("placed contents")));
  }

  MutationWriter writer(state);
  writer.Edit(container).payload.Get<ContainerRecord>().transformation = transformation;
  writer.Finish();
  state.NoteContextChange(token, owned->context, ChangeCategory::kContents | ChangeCategory::kTopology);
  return {};
}

// Groups (definition, instance) pairs by definition and keeps the definitions that also have
// instances outside the list. If a definition has instances 4, 7 and 9, listing 7, 4, 7 plans {4,
// 7}. Listing all three plans nothing, because no other instance shares the definition.
std::map<EntityId, std::vector<EntityId>> PlanMakeUnique(ModelState& state,
                                                         std::span<const std::pair<EntityId, EntityId>> pairs) {
  std::map<EntityId, std::vector<EntityId>> listed;
  for (const auto& [definition, instance] : pairs) listed[definition].push_back(instance);
  std::map<EntityId, std::vector<EntityId>> plan;
  for (auto& [definition, instances] : listed) {
    // unique drops only equal neighbours, so the list is sorted first. Repeats must go because
    // sizes are compared below: 4, 4, 7 would count as three and hide the fact that 9 is not
    // listed.
    std::ranges::sort(instances);
    const auto repeats = std::ranges::unique(instances);
    instances.erase(repeats.begin(), repeats.end());
    if (state.InstancesOf(definition).size() > instances.size()) plan.emplace(definition, std::move(instances));
  }
  return plan;
}

// The source definition is left as it is. The given containers share one new copy and keep their
// own names and placements, as only their definition field is rewritten.
void MakeDefinitionUnique(ModelState& state, uint64_t token, EntityId definition, std::span<const EntityId> containers,
                          bool numbered_name) {
  // A value and not a reference, since its name and context are changed below before it becomes
  // the new record.
  ComponentDefinitionRecord copy = state.entities[definition].payload.Get<ComponentDefinitionRecord>();
  const uint64_t source_context = copy.context;
  // Chosen before the copy exists, so the search sees only the names already in the model. Without
  // numbered_name the copy keeps the source's name.
  if (numbered_name) copy.name = NextNumberedDefinitionName(state, copy.name);

  MutationWriter writer(state);
  // The new context has to exist before the contents can be copied into it, and its number must be
  // in the record before the record is moved into Create. The number is also kept apart for use
  // after that move.
  copy.context = writer.AddContext();
  const uint64_t copy_context = copy.context;
  CopyContextContents(state, writer, source_context, copy_context);
  const EntityId unique = writer.Create(EntityType::kComponentDefinition, std::move(copy));
  // Create makes only the record; this step enters it in the list of definitions.
  writer.SetMember(0, ListNumber::kDefinitions, unique, true);
  for (const EntityId container : containers) writer.Edit(container).payload.Get<ContainerRecord>().definition = unique;
  writer.Finish();

  // A container without an owning context is skipped. Two containers in the same context note that
  // context twice.
  for (const EntityId container : containers) {
    if (const std::optional<uint64_t> owner = state.FindOwnerContext(container)) {
      state.NoteContextChange(token, *owner, ChangeCategory::kContents | ChangeCategory::kTopology);
    }
  }
  state.NoteContextChange(token, copy_context, ChangeCategory::kGeometry | ChangeCategory::kTopology);
}

}  // namespace model::detail
