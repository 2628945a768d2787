// The handle entry points of the transform core: moving elements of a context and moving one container.
#include <optional>
#include <utility>

#include "core/detail/ModelState.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "operations/detail/TransformEntities.h"

namespace model {

// Both entry points lead to one shared transform routine and ask it to change existing elements. A
// set of elements goes straight through, while a single container first has its owner context
// looked up and is then passed on as a set of one.
std::expected<void, ModelError> Entities::TransformEntities(const ModelOperation& operation,
                                                            std::span<const DrawingElement> elements,
                                                            const cgmath::Affine3<double>& transformation) const {
  return detail::TransformOrCopyEntities(*this, operation, elements, transformation,
                                         detail::TransformedElements::kExisting);
}

std::expected<void, ModelError> DrawingElement::Transform(const ModelOperation& operation,
                                                          const cgmath::Affine3<double>& transformation) const {
  const std::shared_ptr<detail::ModelState> state = GetState().lock();
  // An expired model and a dead id both give a null record, so the next check answers them with
  // one error.
  const detail::EntityRecord* record = state == nullptr ? nullptr : state->entities.FindLive(GetId());
  if (record == nullptr || !record->payload.GetIf<detail::ContainerRecord>()) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid container"));
  }
  const std::optional<uint64_t> owner = state->FindOwnerContext(GetId());
  if (!owner) return std::unexpected(ModelError(ModelError::kInvalidEntity, "container has no parent context"));
  // The span below points at this local, which stays alive until the call returns.
  const Entity self = *this;
  return detail::TransformOrCopyEntities(Entities(state, *owner), operation, std::span(&self, 1), transformation,
                                         detail::TransformedElements::kExisting);
}

}  // namespace model
