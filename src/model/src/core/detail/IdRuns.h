// An ascending set of distinct ids kept as runs of consecutive ids. A creation of a million records is one run of a
// few bytes where a list of its ids would take eight megabytes; scattered ids cost two or three bytes each.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Id.h"

namespace model::detail {

class IdRuns {
 public:
  // The ids [first, end).
  struct Run {
    uint64_t first = 0;
    uint64_t end = 0;
  };

  // Reads the runs in ascending order, each once.
  class Reader {
   public:
    explicit Reader(const IdRuns& runs) : runs_(runs), at_(runs.bytes_.data()) {}
    // The next run; false after the last.
    bool Next(Run& run);

   private:
    const IdRuns& runs_;
    const uint8_t* at_;
    uint64_t previous_end_ = 0;
    bool open_read_ = false;
  };

  IdRuns() = default;
  // The ids must ascend.
  static IdRuns FromAscending(const std::vector<EntityId>& ids);
  // Every id of either.
  static IdRuns Union(const IdRuns& a, const IdRuns& b);

  // Adds the ids [first, end), which may overlap or touch the last run but must not start below it.
  void Append(uint64_t first, uint64_t end);
  void Append(uint64_t id) { Append(id, id + 1); }

  uint64_t IdCount() const { return count_; }
  bool Empty() const { return count_ == 0; }
  std::vector<EntityId> ToVector() const;

 private:
  // Encodes the open run after the closed ones.
  void Close();

  // The closed runs, each as its gap from the previous run's end and its length less one, variable-length numbers.
  std::vector<uint8_t> bytes_;
  uint64_t closed_end_ = 0;  // the end of the last closed run
  Run open_;                 // the last run, still growing; empty when there is none
  uint64_t count_ = 0;
};

}  // namespace model::detail
