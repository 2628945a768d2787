// Decides once per frame whether the open document needs a fresh recovery copy: each revision is written once, the
// first copy after a one-second pause in input, later ones at most once per interval, and never while a load runs.
// It also says when the next copy falls due, so that a window resting for input wakes for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace recovery {

enum class WriteOutcome : int32_t {
  kStarted = 0,   // the document was encoded and its write started
  kDeferred = 1,  // the document was unavailable: try again on the next frame
  kFailed = 2,    // encoding failed: wait a whole interval
};

// A document revision: the model's serial and its history position.
struct DocumentIdentity {
  uint64_t serial = 0;
  uint64_t historyPosition = 0;
  friend bool operator==(const DocumentIdentity&, const DocumentIdentity&) = default;
};

struct DocumentState {
  bool busy = false;
  bool unsaved = false;
  DocumentIdentity identity;  // filled only when unsaved and not busy
};

class WriteScheduler {
 public:
  using Clock = std::function<int64_t()>;  // monotonic, nanoseconds
  using WriteStep = std::function<WriteOutcome()>;
  using DiscardStep = std::function<void()>;

  WriteScheduler(std::chrono::seconds interval, Clock clock, WriteStep write, DiscardStep discard);

  void Tick(const DocumentState& document);
  // Nanoseconds from now until the copy the last tick left waiting falls due (0 when already due); nothing when no
  // copy waits.
  [[nodiscard]] std::optional<int64_t> NanosecondsUntilDue() const;
  void NoteInput() { last_input_ = clock_(); }
  // A write failed: the same revision is written again when next due. True the first time since construction,
  // when the user is to be told.
  bool NoteFailure();
  // The revision is on disk without the scheduler having started the write (a restore wrote it at once).
  void NoteWritten(const DocumentIdentity& identity);
  // A store was opened afresh: nothing of it is written yet.
  void ForgetWritten();

 private:
  static constexpr int64_t kIdleNanoseconds = 1'000'000'000;
  // A write the document could not take yet is tried again this soon.
  static constexpr int64_t kDeferredRetryNanoseconds = 100'000'000;

  // When the waiting revision may be written, from the last attempt, the last input and the changes' age.
  [[nodiscard]] int64_t DueAt() const;

  int64_t interval_;
  Clock clock_;
  WriteStep write_;
  DiscardStep discard_;
  DocumentIdentity written_;
  bool has_written_ = false;
  int64_t last_attempt_ = 0;
  int64_t last_input_ = 0;
  int64_t unsaved_since_ = 0;
  bool has_unsaved_since_ = false;
  bool entry_on_disk_ = false;
  bool failing_ = false;
  std::optional<int64_t> due_at_;
};

}  // namespace recovery
