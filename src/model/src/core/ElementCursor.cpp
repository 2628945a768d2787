// A walk over a drawing context's component instances and groups together, in id order, without building a list.
#include "model/ElementCursor.h"

#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/ResolveRecord.h"

namespace model {

ElementCursor::ElementCursor(std::weak_ptr<detail::ModelState> state, uint64_t context)
    : state_(std::move(state)), context_(context) {
  Next();
}

// Merges the two ascending lists by position, skipping entries that no longer resolve.
void ElementCursor::Next() {
  current_.reset();
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  if (state == nullptr || context_ >= state->contexts.size()) return;
  const detail::ContextContents& contents = state->contexts[context_];
  const detail::MemberIds& instances = contents.instances;
  const detail::MemberIds& groups = contents.groups;
  while (true) {
    EntityId id;
    if (instance_position_ < instances.size() &&
        (group_position_ >= groups.size() || instances[instance_position_] < groups[group_position_])) {
      id = instances[instance_position_++];
    } else if (group_position_ < groups.size()) {
      id = groups[group_position_++];
    } else {
      return;
    }
    const detail::EntityRecord* record = state->entities.FindLive(id);
    if (record != nullptr) {
      current_.emplace(state_, id, record->type);
      return;
    }
  }
}

DrawingElement ElementCursor::Current() const {
  QUARVEL_CHECK(current_.has_value(), "src/model/src/ElementCursor", "element cursor read past its end");
  return *current_;
}

bool ElementCursor::AtEnd() const {
  return !current_ || !current_->IsValid();
}

}  // namespace model
