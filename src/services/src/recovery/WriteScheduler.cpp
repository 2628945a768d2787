#include "services/recovery/WriteScheduler.h"

#include <utility>

namespace recovery {

WriteScheduler::WriteScheduler(std::chrono::seconds interval, Clock clock, WriteStep write, DiscardStep discard)
    : interval_(std::chrono::nanoseconds(interval).count()),
      clock_(std::move(clock)),
      write_(std::move(write)),
      discard_(std::move(discard)) {}

void WriteScheduler::Tick(const DocumentState& document) {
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
  if (now - last_attempt_ < interval_) return;
  // Wait for a pause in input, unless the changes have already waited a whole interval.
  if (now - last_input_ < kIdleNanoseconds && now - unsaved_since_ < interval_) return;
  switch (write_()) {
    case WriteOutcome::kDeferred:
      return;
    case WriteOutcome::kFailed:
      last_attempt_ = now;
      return;
    case WriteOutcome::kStarted:
      NoteWritten(document.identity);
      last_attempt_ = now;
      return;
  }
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
