// Drawing-element edits of visibility: the hidden flag and the layer.
#include <utility>

#include "core/detail/ElementAttributes.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/SameOwner.h"
#include "model/DrawingElement.h"
#include "model/Layer.h"

namespace model {
namespace {

// The element's live record when it has the handle's type and a kind that carries a hidden flag and a layer
// (every drawing element but a definition); otherwise null.
const detail::EntityRecord* FindLayeredElement(const detail::ModelState& state, const DrawingElement& element) {
  const detail::EntityRecord* record = state.entities.FindLive(element.GetId());
  if (record == nullptr || record->type != element.GetType() || !record->HoldsKindOfType()) return nullptr;
  return detail::LayerSlot(*record) == nullptr ? nullptr : record;
}

}  // namespace

std::expected<void, ModelError> DrawingElement::SetHidden(const ModelOperation& operation, bool hidden) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid visibility operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::EntityRecord* record = FindLayeredElement(state, *this);
  if (record == nullptr) return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid drawing element"));
  if (*detail::HiddenSlot(*record) == hidden) return {};

  detail::MutationWriter writer(state);
  *detail::HiddenSlot(writer.Edit(GetId())) = hidden;
  writer.Finish();
  state.NoteOwnerChange(operation.GetToken(), GetId(), ChangeCategory::kVisibility);
  return {};
}

std::expected<void, ModelError> DrawingElement::SetLayer(const ModelOperation& operation,
                                                         const std::optional<Layer>& layer) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid layer operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::EntityRecord* record = FindLayeredElement(state, *this);
  if (record == nullptr) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "only drawing elements can be on a layer"));
  }
  if (layer) {
    // A layer handle can be built on any id, so the record's type is tested too: an element never refers to
    // anything but a layer.
    const detail::EntityRecord* target = state.entities.FindLive(layer->GetId());
    if (!detail::SameOwner(layer->GetState(), *locked) || target == nullptr || target->type != EntityType::kLayer) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "layer must belong to this model"));
    }
  }
  const detail::OptionalId wanted = layer ? detail::OptionalId(layer->GetId()) : detail::OptionalId();
  if (*detail::LayerSlot(*record) == wanted) return {};

  detail::MutationWriter writer(state);
  detail::SetLayer(writer.Edit(GetId()), wanted);
  writer.Finish();
  return {};
}

}  // namespace model
