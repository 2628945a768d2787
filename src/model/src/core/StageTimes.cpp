// Summing the wall time of edit stages and marked stages for the benchmarks' stage tables.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "core/detail/StageScope.h"

namespace model {
namespace {
namespace stage_times {

using Clock = std::chrono::steady_clock;

std::atomic<bool> recording{false};
// One running total per EditStage, indexed by its value. A total holds the stage's own time,
// without that of stages nested in it.
std::array<std::atomic<int64_t>, static_cast<size_t>(EditStage::kCount)> nanoseconds{};
// Set by the first recorded scope of a round, so that a round without edits reports no edit rows
// instead of a table of zeros.
std::atomic<bool> edited{false};
// Top of this thread's stack of open scopes, which are linked through outer_.
thread_local detail::StageScope* innermost = nullptr;

// Marks are few (a handful per save or open), so one lock keeps them.
std::mutex marks_mutex;
// Kept in order of first mark. The names are views, so their characters must live at least until
// the round is taken.
std::vector<std::pair<std::string_view, Clock::duration>> marks;
// Each take begins a round: a thread's first mark in it measures from the round's start, not from its last mark.
uint64_t round = 0;
Clock::time_point round_start;
// Starts at a value that differs from the first round, so a new thread's first mark picks up
// round_start.
thread_local uint64_t thread_round = ~uint64_t{0};
thread_local Clock::time_point thread_last_mark;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace stage_times
}  // namespace

std::string_view EditStageName(EditStage stage) {
  switch (stage) {
    case EditStage::kPaste:
      return "paste";
    case EditStage::kIntersection:
      return "intersection";
    case EditStage::kClassification:
      return "classification";
    case EditStage::kRebuild:
      return "rebuild";
    case EditStage::kPublication:
      return "publication";
    case EditStage::kCleanup:
      return "cleanup";
    case EditStage::kValidation:
      return "validation";
    case EditStage::kCommit:
      return "commit";
    case EditStage::kDerivedData:
      return "derived data";
    case EditStage::kCount:
      break;
  }
  return "?";
}

// Taking and dropping the times on either switch discards earlier sums and begins a new round. A
// scope that is already open keeps the setting it read when it was constructed.
void RecordStageTimes(bool on) {
  stage_times::recording.store(on, std::memory_order_relaxed);
  static_cast<void>(TakeStageTimes());
}

StageTimes TakeStageTimes() {
  StageTimes times;
  const bool edited = stage_times::edited.exchange(false, std::memory_order_relaxed);
  for (size_t i = 0; i < stage_times::nanoseconds.size(); ++i) {
    // The exchange reads and zeroes in one step, so time charged by another thread meanwhile lands
    // in this take or the next and is not lost.
    const std::chrono::nanoseconds sum(stage_times::nanoseconds[i].exchange(0, std::memory_order_relaxed));
    if (edited) times.edits.push_back({EditStageName(static_cast<EditStage>(i)), stage_times::Seconds(sum)});
  }
  // The next marked stage of every thread begins now.
  const std::scoped_lock lock(stage_times::marks_mutex);
  for (const auto& [name, duration] : stage_times::marks)
    times.marked.push_back({name, stage_times::Seconds(duration)});
  stage_times::marks.clear();
  // Raising the number is enough to restart every thread, since MarkStage compares it with the
  // thread's own copy.
  ++stage_times::round;
  stage_times::round_start = stage_times::Clock::now();
  return times;
}

namespace detail {

// Adds the time since this thread's previous mark to the name, so a mark stands at the end of its
// stage. In a round that starts at 0 s, marks "a" at 3 s, "b" at 5 s and "a" at 6 s give a 4 s and
// b 2 s.
void MarkStage(std::string_view name) {
  if (!stage_times::recording.load(std::memory_order_relaxed)) return;
  // Read before the lock, so that waiting for it does not count toward the stage that just ended.
  const stage_times::Clock::time_point now = stage_times::Clock::now();
  const std::scoped_lock lock(stage_times::marks_mutex);
  if (stage_times::thread_round != stage_times::round) {
    stage_times::thread_round = stage_times::round;
    stage_times::thread_last_mark = stage_times::round_start;
  }
  const stage_times::Clock::duration stage = now - stage_times::thread_last_mark;
  stage_times::thread_last_mark = now;
  const auto known = std::ranges::find(stage_times::marks, name, [](const auto& mark) { return mark.first; });
  if (known != stage_times::marks.end()) {
    known->second += stage;
  } else {
    stage_times::marks.emplace_back(name, stage);
  }
}

// on_ is read once, so the destructor undoes exactly what the constructor did even if recording is
// switched in between.
StageScope::StageScope(EditStage stage) : stage_(stage), on_(stage_times::recording.load(std::memory_order_relaxed)) {
  if (!on_) return;
  stage_times::edited.store(true, std::memory_order_relaxed);
  since_ = std::chrono::steady_clock::now();
  outer_ = stage_times::innermost;
  // Pays the outer stage up to now, which pauses it while this one runs.
  if (outer_ != nullptr) outer_->Charge(since_);
  stage_times::innermost = this;
}

// Scopes must close in reverse order on the thread that opened them. With an outer stage from 0 to
// 10 ms and an inner one from 3 to 7 ms, the outer is charged 3 + 3 ms and the inner 4 ms.
StageScope::~StageScope() {
  if (!on_) return;
  const auto now = std::chrono::steady_clock::now();
  Charge(now);
  stage_times::innermost = outer_;
  // The outer stage resumes from now, which leaves out the time this scope was charged for.
  if (outer_ != nullptr) outer_->since_ = now;
}

void StageScope::Charge(std::chrono::steady_clock::time_point now) {
  stage_times::nanoseconds[static_cast<size_t>(stage_)].fetch_add(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now - since_).count(), std::memory_order_relaxed);
  // Moving the start forward keeps a later charge from counting the same time twice.
  since_ = now;
}

}  // namespace detail
}  // namespace model
