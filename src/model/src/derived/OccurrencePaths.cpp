// Extending a path the occurrence walk checked by one step of its own context.
#include "derived/detail/OccurrencePaths.h"

#include "core/detail/ModelState.h"
#include "core/detail/SameOwner.h"

namespace model::detail {

std::expected<InstancePath, ModelError> OccurrencePaths::Append(const InstancePath& path, uint64_t context,
                                                                const DrawingElement& container) {
  const std::shared_ptr<ModelState> state = path.state_.lock();
  const EntityRecord* record = state != nullptr && SameOwner(container.GetState(), state)
                                   ? state->entities.FindLive(container.GetId())
                                   : nullptr;
  if (record == nullptr || !IsContainerType(record->type)) {
    return std::unexpected(
        ModelError::InvalidEntity("path step must be a valid container from the same model", container.GetId()));
  }
  if (!Entities(path.state_, context).Contains(container)) {
    return std::unexpected(
        ModelError::InvalidEntity("container does not belong to the current drawing context", container.GetId()));
  }
  // Sized once: a copy that then grows would move every step a second time.
  InstancePath longer(path.state_);
  longer.steps_.reserve(path.steps_.size() + 1);
  longer.steps_.assign(path.steps_.begin(), path.steps_.end());
  longer.steps_.emplace_back(path.state_, container.GetId(), record->type);
  return longer;
}

}  // namespace model::detail
