// Deciding each frame whether the open document needs a fresh recovery copy, and when the next falls due.
#include "services/recovery/WriteScheduler.h"

#include <algorithm>
#include <utility>

namespace recovery {

WriteScheduler::WriteScheduler(std::chrono::seconds interval, Clock clock, WriteStep write, DiscardStep discard)
    : interval_(std::chrono::nanoseconds(interval).count()),
      clock_(std::move(clock)),
      write_(std::move(write)),
      discard_(std::move(discard)) {}

void WriteScheduler::Tick(const DocumentState& document) {
  due_at_.reset();
  // A load ends with an input-free frame of its own, which ticks again.
  if (document.busy) return;
  if (!document.unsaved) {
    if (entry_on_disk_) {
      discard_();
      entry_on_disk_ = false;
    }
    has_written_ = false;
    has_unsaved_since_ = false;
    return;
  }
  if (has_written_ && written_ == document.identity) return;
  const int64_t now = clock_();
  if (!has_unsaved_since_) {
    unsaved_since_ = now;
    has_unsaved_since_ = true;
  }
  if (now < DueAt()) {
    due_at_ = DueAt();
    return;
  }
  switch (write_()) {
    case WriteOutcome::kDeferred:
      due_at_ = now + kDeferredRetryNanoseconds;
      return;
    case WriteOutcome::kFailed:
      last_attempt_ = now;
      due_at_ = DueAt();
      return;
    case WriteOutcome::kStarted:
      NoteWritten(document.identity);
      last_attempt_ = now;
      return;
  }
}

int64_t WriteScheduler::DueAt() const {
  // Wait for a pause in input, unless the changes have already waited a whole interval.
  const int64_t after_pause = std::min(last_input_ + kIdleNanoseconds, unsaved_since_ + interval_);
  return std::max(last_attempt_ + interval_, after_pause);
}

std::optional<int64_t> WriteScheduler::NanosecondsUntilDue() const {
  if (!due_at_) return std::nullopt;
  return std::max<int64_t>(*due_at_ - clock_(), 0);
}

bool WriteScheduler::NoteFailure() {
  has_written_ = false;
  return !std::exchange(failing_, true);
}

void WriteScheduler::NoteWritten(const DocumentIdentity& identity) {
  written_ = identity;
  has_written_ = true;
  has_unsaved_since_ = false;
  last_attempt_ = clock_();
  entry_on_disk_ = true;
}

void WriteScheduler::ForgetWritten() {
  has_written_ = false;
  has_unsaved_since_ = false;
  last_attempt_ = 0;
}

}  // namespace recovery
