// Id runs: appending with coalescing, the variable-length encoding of closed runs, reading and uniting.
#include "core/detail/IdRuns.h"

#include <algorithm>

#include "core/detail/Check.h"
#include "core/detail/VarUint.h"

namespace model::detail {

// Decodes the closed runs first, then hands out the open run once. The runs must not be appended
// to meanwhile, as at_ points into their bytes.
bool IdRuns::Reader::Next(Run& run) {
  if (at_ != runs_.bytes_.data() + runs_.bytes_.size()) {
    run.first = previous_end_ + TakeVarUint(at_);
    run.end = run.first + TakeVarUint(at_) + 1;
    previous_end_ = run.end;
    return true;
  }
  if (open_read_ || runs_.open_.first == runs_.open_.end) return false;
  open_read_ = true;
  run = runs_.open_;
  return true;
}

IdRuns IdRuns::FromAscending(const std::vector<EntityId>& ids) {
  IdRuns runs;
  for (const EntityId id : ids) runs.Append(id.GetValue());
  return runs;
}

IdRuns IdRuns::Union(const IdRuns& a, const IdRuns& b) {
  IdRuns united;
  Reader read_a(a);
  Reader read_b(b);
  Run next_a;
  Run next_b;
  bool has_a = read_a.Next(next_a);
  bool has_b = read_b.Next(next_b);
  while (has_a || has_b) {
    // Taking the lower start first keeps the starts ascending, as Append requires; overlaps merge
    // there, so [1, 4) and [3, 6) become [1, 6) with a count of 5.
    if (has_a && (!has_b || next_a.first <= next_b.first)) {
      united.Append(next_a.first, next_a.end);
      has_a = read_a.Next(next_a);
    } else {
      united.Append(next_b.first, next_b.end);
      has_b = read_b.Next(next_b);
    }
  }
  return united;
}

void IdRuns::Append(uint64_t first, uint64_t end) {
  if (first >= end) return;
  if (open_.first == open_.end) {
    open_ = {first, end};
    count_ += end - first;
    return;
  }
  QUARVEL_CHECK(first >= open_.first, kHistorySource, "id run {} appended below the last run", first);
  // A run that only touches the open one is merged too, so separate runs always have a gap between
  // them. Only ids past the old end are counted: [6, 10) after [4, 8) adds 2.
  if (first <= open_.end) {
    if (end > open_.end) {
      count_ += end - open_.end;
      open_.end = end;
    }
    return;
  }
  Close();
  open_ = {first, end};
  count_ += end - first;
}

// Runs [5, 8) and then [10, 11) store 5 and 2 for the first when the second arrives; Next reads
// them back as 0 + 5 and 5 + 2 + 1. The caller must replace open_ afterwards, or the run would be
// read twice.
void IdRuns::Close() {
  PutVarUint(bytes_, open_.first - closed_end_);
  PutVarUint(bytes_, open_.end - open_.first - 1);
  closed_end_ = open_.end;
}

std::vector<EntityId> IdRuns::ToVector() const {
  std::vector<EntityId> ids;
  ids.reserve(count_);
  Reader reader(*this);
  for (Run run; reader.Next(run);) {
    for (uint64_t id = run.first; id < run.end; ++id) ids.emplace_back(id);
  }
  return ids;
}

}  // namespace model::detail
