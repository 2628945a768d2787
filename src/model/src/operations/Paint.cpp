// Giving a drawing element a material: a chosen one, or one found or made for a plain colour.
#include <algorithm>
#include <utility>

#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/SameOwner.h"
#include "core/validation/detail/PropertyValues.h"
#include "model/DrawingElement.h"
#include "model/Material.h"

namespace model {
namespace {

// The element's live record when it has the handle's type and carries a material (an edge, face, group or
// component instance); otherwise null.
const detail::EntityRecord* FindPaintableElement(const detail::ModelState& state, const DrawingElement& element) {
  const detail::EntityRecord* record = state.entities.FindLive(element.GetId());
  if (record == nullptr || record->type != element.GetType() || !record->HoldsKindOfType()) return nullptr;
  return detail::MaterialSlot(*record) == nullptr ? nullptr : record;
}

// The colour of the material the element shows; absent without a live material.
std::optional<Color> PaintedColor(const detail::ModelState& state, const detail::EntityRecord& element) {
  const detail::OptionalId material = *detail::MaterialSlot(element);
  const detail::EntityRecord* record = material ? state.entities.FindLive(*material) : nullptr;
  const auto* payload = record == nullptr ? nullptr : record->payload.GetIf<detail::MaterialRecord>();
  if (payload == nullptr) return std::nullopt;
  return payload->color;
}

// The material of lowest id with exactly this colour, whatever its name, texture or finish; otherwise a new one
// named "Paint".
EntityId MaterialForColor(detail::MutationWriter& writer, const detail::ModelState& state, const Color& color) {
  const auto found = std::ranges::find_if(state.materials, [&](EntityId id) {
    return state.entities[id].payload.Get<detail::MaterialRecord>().color == color;
  });
  if (found != state.materials.end()) return *found;
  detail::MaterialRecord record;
  record.name = "Paint";
  record.color = color;
  const EntityId id = writer.Create(EntityType::kMaterial, std::move(record));
  writer.SetMember(0, detail::ListNumber::kMaterials, id, true);
  return id;
}

}  // namespace

std::expected<void, ModelError> DrawingElement::SetMaterial(const ModelOperation& operation,
                                                            const std::optional<Material>& material) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid paint operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::EntityRecord* record = FindPaintableElement(state, *this);
  if (record == nullptr) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "painting requires a face, edge or container"));
  }
  if (material) {
    // A material handle can be built on any id, so the record's type is tested too.
    const detail::EntityRecord* target = state.entities.FindLive(material->GetId());
    if (!detail::SameOwner(material->GetState(), *locked) || target == nullptr ||
        target->type != EntityType::kMaterial) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "material must belong to this model"));
    }
  }
  const detail::OptionalId wanted = material ? detail::OptionalId(material->GetId()) : detail::OptionalId();
  if (*detail::MaterialSlot(*record) == wanted) return {};

  detail::MutationWriter writer(state);
  detail::SetMaterial(writer.Edit(GetId()), wanted);
  writer.Finish();
  state.NoteOwnerChange(operation.GetToken(), GetId(), ChangeCategory::kAppearance);
  return {};
}

std::expected<void, ModelError> DrawingElement::Paint(const ModelOperation& operation,
                                                      const std::optional<Color>& color) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid paint operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::EntityRecord* record = FindPaintableElement(state, *this);
  if (record == nullptr || record->type == EntityType::kEdge) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "painting requires a face or container"));
  }
  if (color && !detail::IsNormalizedColor(*color)) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "paint color must be finite and normalized"));
  }
  const bool has_material = detail::MaterialSlot(*record)->has_value();
  if (color ? has_material && PaintedColor(state, *record) == color : !has_material) return {};

  detail::MutationWriter writer(state);
  const detail::OptionalId chosen =
      color ? detail::OptionalId(MaterialForColor(writer, state, *color)) : detail::OptionalId();
  detail::SetMaterial(writer.Edit(GetId()), chosen);
  writer.Finish();
  state.NoteOwnerChange(operation.GetToken(), GetId(), ChangeCategory::kAppearance);
  return {};
}

}  // namespace model
