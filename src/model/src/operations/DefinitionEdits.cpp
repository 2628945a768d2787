// Component definition handles: their reads, renaming, the facing-camera flag and the change of axes.
#include <algorithm>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/TypedAccess.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"
#include "operations/detail/ContainerEdits.h"
#include "operations/detail/TransformEntities.h"

namespace model {
namespace {

// Reads and edits component definitions through their handles. Each edit takes the operation's
// lock, looks the definition up again among the live records, returns early if nothing would
// change and then works under a MutationWriter. The change of axes is the one edit that reaches
// beyond the definition's record: it moves the stored contents by the inverse of the axes and then
// adjusts each container that places the definition, so the placed geometry stays where it was.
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

// Everything of the contents that stores its own geometry: vertices (edges and faces follow them), guides, texts,
// dimensions and section planes, then groups and instances.
std::vector<Entity> StoredGeometryOf(const Entities& contents) {
  std::vector<Entity> elements;
  const auto append = [&](const auto& handles) { elements.insert(elements.end(), handles.begin(), handles.end()); };
  append(contents.GetVertices());
  append(contents.GetGuides());
  append(contents.GetTexts());
  append(contents.GetDimensions());
  append(contents.GetSectionPlanes());
  // Instances and groups are merged and sorted by id, so instance 8 and group 5 are handed on as
  // 5, 8 and not one kind after the other.
  std::vector<Entity> containers;
  for (const ComponentInstance& instance : contents.GetInstances()) containers.push_back(instance);
  for (const Group& group : contents.GetGroups()) containers.push_back(group);
  std::ranges::sort(containers, {}, [](const Entity& e) { return e.GetId(); });
  append(containers);
  return elements;
}

}  // namespace

std::string ComponentDefinition::GetName() const {
  return DefinitionRecordOf(*this).name;
}

bool ComponentDefinition::IsFacingCamera() const {
  return DefinitionRecordOf(*this).facing_camera;
}

// A handle on the definition's own context, not a copy, so what is added through it shows in every
// container that places the definition.
Entities ComponentDefinition::GetEntities() const {
  return Entities(GetState(), DefinitionRecordOf(*this).context);
}

std::expected<void, ModelError> ComponentDefinition::SetName(const ModelOperation& operation, std::string name) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid rename operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  // The lock was given true for the receiver, so an erased definition is reported here as an
  // invalid entity and not with the lock's message.
  const auto definition = FindDefinitionToEdit(state, GetId());
  if (!definition) return std::unexpected(definition.error());
  if ((*definition)->name == name) return {};
  // Read out before the edit, so that the pointer to the old record is not needed afterwards.
  const uint64_t context = (*definition)->context;

  detail::MutationWriter writer(state);
  writer.Edit(GetId()).payload.Get<detail::ComponentDefinitionRecord>().name = std::move(name);
  // Noted for the definition's own context, not for the contexts that hold its instances.
  // Containers keep their own names, which this rename does not touch.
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
  // Setting the flag to its present value succeeds without opening a writer.
  if ((*definition)->facing_camera == facing) return {};

  detail::MutationWriter writer(state);
  writer.Edit(GetId()).payload.Get<detail::ComponentDefinitionRecord>().facing_camera = facing;
  writer.Finish();
  return {};
}

// For a placement T and axes A, a stored point p becomes A⁻¹p and the placement becomes T·A, and
// T·A·A⁻¹p is T·p again. With axes shifted by 10 along x, a vertex at 12 moves to 2 and a
// placement at 100 moves to 110, so the vertex stays at 112.
std::expected<void, ModelError> ComponentDefinition::ChangeAxes(const ModelOperation& operation,
                                                                const cgmath::Affine3<double>& axes) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid change axes operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::EntityRecord* record = state.entities.FindLive(GetId());
  if (record == nullptr || record->type != EntityType::kComponentDefinition) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid component definition"));
  }
  // Finiteness and invertibility are tested first, so the rotation test sees only usable numbers.
  // Scaled or mirrored axes are refused.
  if (!IsFiniteInvertible(axes) || !detail::IsRotation(axes)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, "axes must be a finite right-handed rigid frame"));
  }
  // The identity frame would move nothing, so it returns before any content is gathered.
  if (axes == cgmath::Affine3<double>()) return {};

  // Makes no edits of its own but spans the move of the contents and all the placement changes.
  // Finish is reached only if every one of them succeeds.
  detail::MutationWriter writer(state);
  const Entities contents = GetEntities();
  // A definition without stored geometry skips the move, but its placements are still adjusted
  // below.
  if (const std::vector<Entity> elements = StoredGeometryOf(contents); !elements.empty()) {
    auto moved = detail::TransformOrCopyEntities(contents, operation, elements, axes.Inverse(),
                                                 detail::TransformedElements::kRebased);
    if (!moved) return moved;
  }
  // The ids are copied out because the loop edits the very containers this span lists. Sorting
  // makes the order of the edits depend on the ids alone.
  const std::span<const EntityId> placing = state.InstancesOf(GetId());
  std::vector<EntityId> containers(placing.begin(), placing.end());
  std::ranges::sort(containers);
  for (const EntityId container : containers) {
    // Taken by value, since the call below overwrites this record's transformation.
    const cgmath::Affine3<double> placement =
        state.entities[container].payload.Get<detail::ContainerRecord>().transformation;
    // The last argument says that the contents have already followed, so the new placement is not
    // tested against the range of its contents.
    auto placed =
        detail::SetContainerTransformation(state, container, operation.GetToken(), placement.Compose(axes), true);
    if (!placed) return placed;
  }
  writer.Finish();
  return {};
}

}  // namespace model
