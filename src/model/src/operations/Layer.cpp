// Layer handle reads and edits: name, colour and visibility.
#include "model/Layer.h"

#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/TypedAccess.h"
#include "core/validation/detail/PropertyValues.h"
#include "operations/detail/LayerElements.h"
#include "operations/detail/LayerOperation.h"

namespace model {
namespace detail {

// Reads a layer's name, colour and visibility from its record and changes them one at a time. Each
// setter first calls CheckLayerOperation, which locks the state for the active operation and
// confirms that the handle names a live layer. It then returns early if the stored value already
// matches, and otherwise writes through WriteLayer. A visibility change also notifies the contexts
// that have elements on the layer.
std::expected<std::shared_ptr<ModelState>, ModelError> CheckLayerOperation(const Layer& layer,
                                                                           const ModelOperation& operation) {
  auto locked = LockActiveState(layer.GetState(), operation, "invalid layer operation", true);
  if (!locked) return locked;
  const EntityRecord* record = (*locked)->entities.FindLive(layer.GetId());
  if (record == nullptr || record->type != EntityType::kLayer || !record->payload.Holds<LayerRecord>()) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid layer"));
  }
  return locked;
}

}  // namespace detail

namespace {

using detail::LayerRecord;

// The record CheckLayerOperation found.
const LayerRecord& LockedLayerRecord(const detail::ModelState& state, const Layer& layer) {
  // Does not test the id again, so call it only after that check has succeeded.
  return state.entities[layer.GetId()].payload.Get<LayerRecord>();
}

// Runs `store` on the editable record between Edit and Finish, so one writer covers the whole
// change.
void WriteLayer(detail::ModelState& state, const Layer& layer, auto store) {
  detail::MutationWriter writer(state);
  store(writer.Edit(layer.GetId()).payload.Get<LayerRecord>());
  writer.Finish();
}

}  // namespace

std::string Layer::GetName() const {
  return detail::ResolvePayload<LayerRecord>(*this).name;
}

Color Layer::GetColor() const {
  return detail::ResolvePayload<LayerRecord>(*this).color;
}

bool Layer::IsVisible() const {
  return detail::ResolvePayload<LayerRecord>(*this).visible;
}

std::expected<void, ModelError> Layer::SetName(const ModelOperation& operation, std::string name) const {
  auto locked = detail::CheckLayerOperation(*this, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (LockedLayerRecord(state, *this).name == name) return {};
  // The lambda moves the string out of the parameter, so the comparison above has to come first.
  WriteLayer(state, *this, [&](LayerRecord& record) { record.name = std::move(name); });
  return {};
}

std::expected<void, ModelError> Layer::SetColor(const ModelOperation& operation, const Color& color) const {
  auto locked = detail::CheckLayerOperation(*this, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  // Tested before the equality check, so a colour out of range is reported as an error in every
  // case.
  if (!detail::IsNormalizedColor(color)) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "layer color must be finite and normalized"));
  }
  if (LockedLayerRecord(state, *this).color == color) return {};
  WriteLayer(state, *this, [&](LayerRecord& record) { record.color = color; });
  return {};
}

std::expected<void, ModelError> Layer::SetVisible(const ModelOperation& operation, bool visible) const {
  auto locked = detail::CheckLayerOperation(*this, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  // An unchanged flag returns here, before the scan for elements on the layer.
  if (LockedLayerRecord(state, *this).visible == visible) return {};
  WriteLayer(state, *this, [&](LayerRecord& record) { record.visible = visible; });
  // The layer record's change is model-wide; every context that shows an element on it is redrawn.
  for (uint64_t context : detail::CollectLayerElements(state, GetId()).contexts) {
    // Each context gets one notice however many of its elements are on the layer; contexts with
    // none get no notice.
    state.NoteContextChange(operation.GetToken(), context, ChangeCategory::kVisibility);
  }
  return {};
}

}  // namespace model
