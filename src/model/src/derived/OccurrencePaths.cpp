// Moving the occurrence walk's path: cut back to a checked prefix and extended by one step of its own context.
#include "derived/detail/OccurrencePaths.h"

#include <cstddef>

#include "core/detail/ModelState.h"
#include "core/detail/SameOwner.h"

namespace model::detail {

// The cut comes before the checks, so a failed call still leaves the path shortened to its first
// `steps` steps, with no new one added. `steps` must not exceed the path's current step count, as
// nothing here tests it.
std::expected<void, ModelError> OccurrencePaths::Extend(InstancePath& path, size_t steps, uint64_t context,
                                                        const DrawingElement& container) {
  path.steps_.erase(path.steps_.begin() + static_cast<std::ptrdiff_t>(steps), path.steps_.end());
  const std::shared_ptr<ModelState> state = path.state_.lock();
  // Ownership is tested before the lookup because an id is looked up in this model's store, where
  // a foreign element's id could match an unrelated record.
  const EntityRecord* record = state != nullptr && SameOwner(container.GetState(), state)
                                   ? state->entities.FindLive(container.GetId())
                                   : nullptr;
  if (record == nullptr || !IsContainerType(record->type)) {
    return std::unexpected(
        ModelError::InvalidEntity("path step must be a valid container from the same model", container.GetId()));
  }
  // `context` is taken as given and not compared with the prefix.
  if (!Entities(path.state_, context).Contains(container)) {
    return std::unexpected(
        ModelError::InvalidEntity("container does not belong to the current drawing context", container.GetId()));
  }
  path.steps_.emplace_back(path.state_, container.GetId(), record->type);
  return {};
}

InstancePath OccurrencePaths::Detached(const InstancePath& path) {
  return InstancePath(path.state_);
}

}  // namespace model::detail
