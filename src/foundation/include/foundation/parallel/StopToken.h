// One run's stop, shared by every thread doing its work: whoever starts the run makes the token, a scope makes it
// the one the thread's long loops ask between items, and the worker pool carries it into the tasks of every pass
// started under it. A stopped call fails, and the caller rolls its operation back whole.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

namespace parallel {

enum class StopCause : uint8_t { kNone, kRequested, kDeadline, kShutdown, kBudget };

// What stops a run besides StopToken::Stop.
struct StopTrips {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // A shutdown signal the program caught stops the run (NoteShutdown).
  bool on_shutdown = true;
  // Asked on the thread that made the token only, every few milliseconds while its loops run or while it waits for
  // a pass: what only that thread may look at (a window's keys, a script engine's own limits). True stops.
  std::function<bool()> owner_poll;
};

class StopToken {
 public:
  explicit StopToken(StopTrips trips = {});
  StopToken(const StopToken&) = delete;
  StopToken& operator=(const StopToken&) = delete;

  // Stops the run, from any thread; the first cause given stays.
  void Stop(StopCause cause) noexcept;
  [[nodiscard]] bool Stopped() const noexcept { return cause_.load(std::memory_order_relaxed) != StopCause::kNone; }
  [[nodiscard]] StopCause Cause() const noexcept { return cause_.load(std::memory_order_relaxed); }
  // Asks every trip now, the owner's poll only on the owner's thread; true once stopped.
  bool Check();
  // Whether a loop on a thread other than the owner's (a pool task) has seen the stop.
  [[nodiscard]] bool SeenAwayFromOwner() const noexcept { return seen_away_.load(std::memory_order_relaxed); }

 private:
  std::atomic<StopCause> cause_{StopCause::kNone};
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool on_shutdown_;
  std::function<bool()> owner_poll_;
  std::thread::id owner_;
  std::atomic<bool> seen_away_{false};

  friend bool StopRequested();
};

// While alive, `token` is the one StopRequested asks on this thread and the pool's passes started here carry; a
// null token hides an outer one. Scopes nest and end in reverse order.
class StopScope {
 public:
  explicit StopScope(StopToken* token) noexcept;
  ~StopScope();
  StopScope(const StopScope&) = delete;
  StopScope& operator=(const StopScope&) = delete;

 private:
  StopToken* previous_token_;
  uint64_t previous_seen_;
};

// What a call returns in place of its result when the run's stop left some of its items undone: a call whose loops
// ask StopRequested returns a [[nodiscard]] std::expected<..., Stopped>, so that no caller reads the undone items.
struct Stopped {
  friend bool operator==(Stopped, Stopped) = default;
};

// The token of this thread's scope, or null.
[[nodiscard]] StopToken* CurrentStopToken() noexcept;

// The check long loops ask between items: true once the thread's token has stopped. Asking costs a thread-local
// read and two loads; the trips themselves are asked once a shared tick has moved on (every 2 ms while any scope
// lives), so the cadence is by elapsed time whatever an item costs.
[[nodiscard]] bool StopRequested();

// Notes a caught shutdown signal, which stops every token that asked for it; safe in a signal handler. False
// forgets it (a new catcher starting).
void NoteShutdown(bool caught = true) noexcept;

}  // namespace parallel
