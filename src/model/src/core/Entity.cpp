// Entity and drawing-element handles: validity, bounds, visibility, and the CHECK of typed access.
#include "model/Entity.h"

#include "core/detail/Check.h"
#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"
#include "core/detail/ResolveRecord.h"
#include "core/detail/SameOwner.h"
#include "core/detail/TypedAccess.h"
#include "model/DrawingElement.h"
#include "model/Layer.h"

namespace model {
namespace detail {

// Answers questions about an entity from a weak model reference, an id and a type, looking the
// record up again at each call. Queries such as IsValid and GetBounds give false or nothing when
// the record is gone. The typed reads of a drawing element instead go through ResolveTyped, which
// ends in the CHECK made here. Visibility is built in steps from the element's own flag and its
// layer.
void CheckEntityResolves(bool valid, EntityId id) {
  // The site's line is a constant of its own, so the logged failure stays the same when this file is edited.
  constexpr int kLine = 22;
  QUARVEL_CHECK_AT(valid, "src\\model\\src\\Entity", kLine, "entity {} does not resolve as its requested type",
                   id.GetValue());
}

const EntityRecord& ResolveTyped(const Entity& handle) {
  const EntityRecord* record = ResolveRecord(handle.GetState(), handle.GetId(), false);
  // The type must match as well: an id that is live but belongs to an edge fails for a face
  // handle.
  CheckEntityResolves(record != nullptr && record->type == handle.GetType(), handle.GetId());
  return *record;
}

}  // namespace detail

Entity::Entity(std::weak_ptr<detail::ModelState> state, EntityId id, EntityType type)
    : state_(std::move(state)), id_(id), type_(type) {}

bool Entity::IsValid() const {
  // Asks only whether the id is live; unlike ResolveTyped, it does not compare types.
  return detail::ResolveRecord(state_, id_, false) != nullptr;
}

bool Entity::IsDeleted() const {
  const detail::EntityRecord* record = detail::ResolveRecord(state_, id_, true);
  // A record that cannot be found at all, or a model that is gone, is not reported as deleted, so
  // IsValid and IsDeleted can both be false.
  return record != nullptr && record->deleted;
}

std::optional<cgmath::BBox3<double>> Entity::GetBounds() const {
  const detail::ModelState* state = detail::ResolveState(state_);
  const detail::EntityRecord* record = state == nullptr ? nullptr : state->entities.FindLive(id_);
  if (record == nullptr) return std::nullopt;
  // A definition has the bounds of the context it owns; the other types are looked up in
  // element_bounds.
  if (record->type == EntityType::kComponentDefinition) {
    const auto* definition = record->payload.GetIf<detail::ComponentDefinitionRecord>();
    if (definition == nullptr || definition->context >= state->context_derived.size()) return std::nullopt;
    return state->context_derived[definition->context].bounds;
  }
  return state->element_bounds.Bounds(state->entities, id_);
}

std::optional<DrawingElement> Entity::AsDrawingElement() const {
  if (!IsValid()) return std::nullopt;
  // Decided by the type the handle carries. Types not listed, vertices and loops among them, give
  // nothing even when the entity is valid.
  switch (type_) {
    case EntityType::kEdge:
    case EntityType::kFace:
    case EntityType::kComponentDefinition:
    case EntityType::kComponentInstance:
    case EntityType::kGroup:
    case EntityType::kGuide:
    case EntityType::kText:
    case EntityType::kLinearDimension:
    case EntityType::kSectionPlane:
      return DrawingElement(state_, id_, type_);
    default:
      return std::nullopt;
  }
}

bool operator==(const Entity& a, const Entity& b) {
  // The type takes no part, so handles of different static types compare equal when model and id
  // agree.
  return detail::SameOwner(a.state_, b.state_) && a.id_ == b.id_;
}

bool DrawingElement::IsHidden() const {
  const bool* hidden = detail::HiddenSlot(detail::ResolveTyped(*this));
  // A null slot means the record type has no hidden flag, and such an element counts as not
  // hidden.
  return hidden != nullptr && *hidden;
}

std::optional<Layer> DrawingElement::GetLayer() const {
  const detail::OptionalId* layer = detail::LayerSlot(detail::ResolveTyped(*this));
  // A record type without a layer slot and an element without an assigned layer give the same
  // answer, which IsLayerVisible treats as visible.
  if (layer == nullptr || !layer->has_value()) return std::nullopt;
  return Layer(GetState(), **layer);
}

bool DrawingElement::IsLayerVisible() const {
  const std::optional<Layer> layer = GetLayer();
  return !layer || layer->IsVisible();
}

bool DrawingElement::IsVisible() const {
  return !IsHidden() && IsLayerVisible();
}

}  // namespace model
