// The test hook that stops a run after a chosen range of a chosen pass.
#include "foundation/parallel/StopAfterRange.h"

#include <atomic>
#include <cstdlib>

namespace parallel {
namespace {

std::atomic<StopAfterRange*> installed{nullptr};

}  // namespace

StopAfterRange::StopAfterRange(size_t pass, size_t range) : pass_(pass), range_(range) {
  // A second hook would renumber the first one's passes.
  if (installed.exchange(this, std::memory_order_acq_rel) != nullptr) std::abort();
}

StopAfterRange::~StopAfterRange() {
  installed.store(nullptr);
}

std::vector<size_t> StopAfterRange::PassRanges() const {
  const std::scoped_lock lock(mutex_);
  return pass_ranges_;
}

bool StopAfterRange::Tripped() const {
  const std::scoped_lock lock(mutex_);
  return tripped_;
}

std::optional<size_t> StopAfterRange::NotePass(size_t ranges) {
  StopAfterRange* hook = installed.load(std::memory_order_acquire);
  if (hook == nullptr) return std::nullopt;
  const std::scoped_lock lock(hook->mutex_);
  hook->pass_ranges_.push_back(ranges);
  if (hook->pass_ranges_.size() != hook->pass_ + 1 || hook->range_ >= ranges) return std::nullopt;
  return hook->range_;
}

void StopAfterRange::NoteTripped() {
  StopAfterRange* hook = installed.load(std::memory_order_acquire);
  if (hook == nullptr) return;
  const std::scoped_lock lock(hook->mutex_);
  hook->tripped_ = true;
}

}  // namespace parallel
