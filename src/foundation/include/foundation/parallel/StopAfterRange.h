// A test's stop at a chosen point of the passes that follow, as a time limit falling inside that pass would.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace parallel {

// While alive, the passes started under a run's stop token are numbered from 0 in the order they start (passes on
// the calling thread alone included, as one range), and once range `range` of pass `pass` has run, that pass's
// token is stopped. One hook at a time.
class StopAfterRange {
 public:
  StopAfterRange(size_t pass, size_t range);
  ~StopAfterRange();
  StopAfterRange(const StopAfterRange&) = delete;
  StopAfterRange& operator=(const StopAfterRange&) = delete;

  // The ranges of each pass numbered so far: the bounds of a sweep.
  [[nodiscard]] std::vector<size_t> PassRanges() const;
  [[nodiscard]] bool Tripped() const;

  // For the pool: numbers a pass of `ranges` ranges starting under a token; the range after which it stops.
  static std::optional<size_t> NotePass(size_t ranges);
  // For the pool: the range after which the stop was tripped has run.
  static void NoteTripped();

 private:
  const size_t pass_;
  const size_t range_;
  mutable std::mutex mutex_;
  std::vector<size_t> pass_ranges_;
  bool tripped_ = false;
};

}  // namespace parallel
