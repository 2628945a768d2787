// Exploding groups and component instances: their contents take their place in the parent context.
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/EntitySnapshot.h"
#include "model/ModelOperation.h"
#include "model/SectionPlane.h"
#include "operations/detail/AnnotationTransform.h"
#include "topology/detail/IntegrateGeometry.h"

namespace model {
namespace {

// Replaces groups and component instances by their contents, placed in the parent context. Guides
// and annotations are copied and transformed one by one, whereas the other elements are captured,
// pasted and then integrated with the geometry they touch. Everything that comes out takes on the
// container's hidden flag, and its layer and material where it has none. The containers are erased
// once all of them have been expanded, and a return before the writer finishes takes the whole
// explode back.
constexpr ChangeCategory kExplodeChange = ChangeCategory::kGeometry | ChangeCategory::kContents |
                                          ChangeCategory::kAppearance | ChangeCategory::kTopology |
                                          ChangeCategory::kVisibility;

// Gives `record` the container's hidden flag, and its layer and material where the record has none; a const
// record is only tested. Returns whether anything changes.
template <typename Record>
bool ExplodeTakeFromContainer(Record& record, const detail::ContainerRecord& container) {
  // Lets one set of rules serve both as a test and as the change itself, so the two cannot drift
  // apart.
  constexpr bool kApply = !std::is_const_v<Record>;
  using Kind = std::remove_const_t<Record>;
  bool changes = false;
  if constexpr (detail::kCarriesLayer<Kind>) {
    // Hiding goes one way: a hidden container hides its contents, but a visible one does not
    // reveal a hidden record.
    if (container.hidden && !record.hidden) {
      changes = true;
      if constexpr (kApply) record.hidden = true;
    }
    // The record's own layer wins; the container's is a fallback.
    if (container.layer && !*detail::PayloadLayer(record)) {
      changes = true;
      if constexpr (kApply) detail::SetPayloadLayer(record, container.layer);
    }
  }
  if constexpr (detail::kCarriesMaterial<Kind>) {
    if (container.material && !*detail::PayloadMaterial(record)) {
      changes = true;
      if constexpr (kApply) detail::SetPayloadMaterial(record, container.material);
    }
  }
  return changes;
}

// Tests through a const read first and opens the record for editing only if something would
// change, so unaffected records are not written.
void ExplodeInheritInPlace(detail::MutationWriter& writer, EntityId id, const detail::ContainerRecord& container) {
  const bool changes =
      writer.Read(id).payload.Visit([&](const auto& record) { return ExplodeTakeFromContainer(record, container); });
  if (!changes) return;
  writer.Edit(id).payload.Visit([&](auto& record) { return ExplodeTakeFromContainer(record, container); });
}

}  // namespace

std::expected<std::vector<DrawingElement>, ModelError> Entities::Explode(
    const ModelOperation& operation, std::span<const DrawingElement> containers) const {
  auto locked =
      detail::LockActiveState(state_, operation, "explode requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const std::shared_ptr<detail::ModelState>& state = *locked;
  if (containers.empty()) return std::unexpected(ModelError(ModelError::kInvalidEntity, "explode requires containers"));
  std::vector<DrawingElement> taken;
  std::set<EntityId> seen;
  for (const DrawingElement& element : containers) {
    const EntityType type = element.GetType();
    if ((type != EntityType::kGroup && type != EntityType::kComponentInstance) || !Contains(element)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "container is outside the drawing context"));
    }
    // Drops repeats but keeps the order, so [A, B, A] becomes [A, B]; otherwise A's contents would
    // be pasted twice and A erased twice.
    if (seen.insert(element.GetId()).second) taken.push_back(element);
  }

  detail::MutationWriter writer(*state);
  std::vector<DrawingElement> result;
  for (const DrawingElement& element : taken) {
    // A copy, because records are created and edited below while the placement and the inherited
    // attributes are still in use.
    const detail::ContainerRecord container = writer.Read(element.GetId()).payload.Get<detail::ContainerRecord>();
    const uint64_t contents =
        writer.Read(container.definition).payload.Get<detail::ComponentDefinitionRecord>().context;
    const Entities definition(state_, contents);
    const cgmath::Affine3<double>& placement = container.transformation;

    // Copies of the member lists, since pasting may add contexts and move the table.
    const detail::MemberIds guides = state->contexts[contents].guides;
    const detail::MemberIds annotations = state->contexts[contents].annotations;
    for (const EntityId guide : guides) {
      if (writer.Read(guide).deleted) continue;
      detail::GuideRecord record = writer.Read(guide).payload.Get<detail::GuideRecord>();
      // The position is moved as a point and so takes the translation; the direction is moved as a
      // vector and does not.
      record.position = placement.TransformPoint(record.position);
      record.direction = placement.TransformVector(record.direction);
      ExplodeTakeFromContainer(record, container);
      const EntityId made = writer.Create(EntityType::kGuide, std::move(record));
      writer.AddToContext(context_, made);
      result.emplace_back(state_, made, EntityType::kGuide);
    }
    for (const EntityId annotation : annotations) {
      const detail::EntityRecord& source = writer.Read(annotation);
      if (source.deleted) continue;
      const EntityType type = source.type;
      // Works on a copy, since the definition may have other instances that still show the source
      // annotation.
      detail::EntityPayload payload = source.payload;
      if (!detail::TransformAnnotation(payload, placement)) {
        return std::unexpected(ModelError(ModelError::kInvalidArgument, "explode produces invalid annotation geometry",
                                          {annotation.GetValue()}, {context_}));
      }
      payload.Visit([&](auto& record) { return ExplodeTakeFromContainer(record, container); });
      // The first active plane exploded into a context without one becomes its active plane.
      if (auto* plane = payload.GetIf<detail::SectionPlaneRecord>(); plane && plane->active) {
        // Asked afresh for each plane, after earlier ones have joined the context, so of two
        // active planes the second arrives inactive.
        plane->active = !GetActiveSectionPlane().has_value();
      }
      const EntityId made = writer.Create(type, std::move(payload));
      writer.AddToContext(context_, made);
      result.emplace_back(state_, made, type);
    }

    const std::vector<DrawingElement> elements = definition.GetElements();
    // Comes after the guides and annotations, so a container holding nothing else still releases
    // them.
    if (elements.empty()) continue;
    auto snapshot = EntitySnapshot::Capture(definition, elements);
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    auto pasted = PasteEntities(operation, *snapshot, placement);
    if (!pasted) return std::unexpected(std::move(pasted.error()));
    // Done on the pasted ids before integration, which returns a list of its own.
    for (const DrawingElement& piece : *pasted) ExplodeInheritInPlace(writer, piece.GetId(), container);
    // Pasting keeps the geometry apart; exploded geometry joins what it touches, as copies do.
    auto integrated = detail::IntegrateGeometry(state, context_, *pasted, detail::IntegrationMode::kCopy);
    if (!integrated) return std::unexpected(std::move(integrated.error()));
    result.insert(result.end(), integrated->begin(), integrated->end());
  }

  // Erasing waits until every container is expanded, so a definition shared by two of them is read
  // for both before either goes.
  for (const DrawingElement& element : taken) {
    if (auto erased = EraseEntity(operation, element); !erased) return std::unexpected(std::move(erased.error()));
  }
  writer.Finish();
  state->NoteContextChange(operation.GetToken(), context_, kExplodeChange);
  return result;
}

}  // namespace model
