// The model's layers: listing, creating and erasing them.
#include <utility>

#include "core/detail/ElementAttributes.h"
#include "core/detail/HandleList.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/SameOwner.h"
#include "core/validation/detail/PropertyValues.h"
#include "model/Model.h"
#include "operations/detail/LayerElements.h"

namespace model {

// Handles come in the order of the model's layer list.
std::vector<Layer> Model::GetLayers() const {
  return detail::MakeHandles<Layer>(state_, state_->layers);
}

// The name is taken as given: nothing here compares it with other layers or asks for it to be
// filled. A bad color is refused before the writer opens.
std::expected<Layer, ModelError> Model::CreateLayer(const ModelOperation& operation, std::string name,
                                                    const Color& color) {
  auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (!detail::IsNormalizedColor(color)) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "layer color must be finite and normalized"));
  }
  detail::MutationWriter writer(*state_);
  const EntityId id = writer.Create(EntityType::kLayer, detail::LayerRecord{std::move(name), color, true});
  // Creating the record isn't enough; the id must also enter the model's layer list, which is what
  // GetLayers reads. Both happen in one writer scope.
  writer.SetMember(0, detail::ListNumber::kLayers, id, true);
  writer.Finish();
  return Layer(state_, id);
}

// Erases the layer but not what is on it: the elements stay and end up with no layer.
std::expected<void, ModelError> Model::EraseLayer(const ModelOperation& operation, const Layer& layer) {
  auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const detail::EntityRecord* record = state_->entities.FindLive(layer.GetId());
  // The lookup above goes by id in this model, and a handle from another model could carry an id
  // that exists here too. The owner test keeps such a handle from erasing the wrong layer.
  if (!detail::SameOwner(layer.GetState(), state_) || record == nullptr || record->type != EntityType::kLayer) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "layer must belong to this model"));
  }
  // The members are collected before the first edit, as clearing an element's layer removes the
  // very link by which it is found.
  const detail::LayerElements members = detail::CollectLayerElements(*state_, layer.GetId());
  detail::MutationWriter writer(*state_);
  // Each element lets go of the layer before it is deleted, so none is left naming a dead entity.
  for (EntityId member : members.elements) detail::SetLayer(writer.Edit(member), std::nullopt);
  writer.Delete(layer.GetId());
  writer.Finish();
  return {};
}

}  // namespace model
