// The ids a change set touched, kept as runs; the list of every id is spelt out on its first request only, since a
// large creation's change set is often never asked for it.
#pragma once

#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/IdRuns.h"

namespace model::detail {

class ChangedEntityIds {
 public:
  explicit ChangedEntityIds(IdRuns runs, EntityIdRange created = {}) : runs_(std::move(runs)), created_(created) {}

  const IdRuns& Runs() const { return runs_; }
  const EntityIdRange& Created() const { return created_; }
  // Every id, ascending; safe from several threads.
  std::span<const EntityId> View() const {
    std::call_once(spelt_once_, [this] { spelt_ = runs_.ToVector(); });
    return spelt_;
  }

 private:
  IdRuns runs_;
  EntityIdRange created_;
  mutable std::once_flag spelt_once_;
  mutable std::vector<EntityId> spelt_;
};

}  // namespace model::detail
