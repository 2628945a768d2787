// Runs of records a scope wrote in one bulk pass, which its finish may take as wholes while nothing changed them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace model::detail {

class MutationWriter;

// Every record of a run is live, without plugin data, and owned by one context, so records of one kind tell the
// finish the same: one of each kind speaks for the run. An edit, deletion or membership change of any of its
// records afterwards marks the run touched, and a touched run is read record by record like any other creation.
// That holds because records and memberships change only through MutationWriter's four writers (Edit, EditPosition,
// AddMember and JournalMembership), each of which touches the run first; only the writer may touch a run. The test
// build reads every untouched run record by record at its finish as well and stops on any difference.
struct FreshRun {
  uint64_t begin = 0;
  uint64_t end = 0;
  std::vector<uint64_t> representatives;  // the first id of each kind present, ascending
  bool touched = false;

  bool Contains(uint64_t id) const { return id >= begin && id < end; }
};

class FreshRuns {
 public:
  bool empty() const { return runs_.empty(); }
  const std::vector<FreshRun>& Runs() const { return runs_; }

  // Runs are added in id order, after every run held.
  void Add(FreshRun run) { runs_.push_back(std::move(run)); }
  void Append(FreshRuns&& other) {
    runs_.insert(runs_.end(), std::make_move_iterator(other.runs_.begin()), std::make_move_iterator(other.runs_.end()));
    other.runs_.clear();
  }
  void clear() { runs_.clear(); }

 private:
  friend class MutationWriter;
  void Touch(uint64_t id) {
    const auto run = std::ranges::upper_bound(runs_, id, {}, &FreshRun::begin);
    if (run != runs_.begin() && std::prev(run)->Contains(id)) std::prev(run)->touched = true;
  }

  std::vector<FreshRun> runs_;
};

}  // namespace model::detail
