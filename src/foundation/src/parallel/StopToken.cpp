// The run's stop token, the thread's scope that installs it, and the shared tick that paces the checks.
#include "foundation/parallel/StopToken.h"

#include <pthread.h>

#include <system_error>

namespace parallel {
namespace {

// How often the trips are asked while a scope lives: often enough that a stop is seen within a few milliseconds,
// rarely enough that the clock and the owner's poll cost nothing next to the work.
constexpr std::chrono::milliseconds kTick{2};

static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> shutdown_noted{false};

// Moved on by the ticker every kTick while any scope with a token lives; it sleeps while none does.
std::atomic<uint64_t> tick{1};
std::atomic<int> live_scopes{0};
std::atomic<bool> ticker_started{false};

void TickLoop() {
  for (;;) {
    live_scopes.wait(0, std::memory_order_acquire);
    std::this_thread::sleep_for(kTick);
    tick.fetch_add(1, std::memory_order_relaxed);
  }
}

// Started on first use; a forked child has no ticker and starts its own when it next installs a token.
void EnsureTicker() {
  if (ticker_started.load(std::memory_order_acquire)) return;
  if (ticker_started.exchange(true, std::memory_order_acq_rel)) return;
  static const bool forget_after_fork = [] {
    ::pthread_atfork(nullptr, nullptr, [] { ticker_started.store(false); });
    return true;
  }();
  static_cast<void>(forget_after_fork);
  // Without a thread of its own the tick stands still: deadlines and polls are then seen only through Stop.
  try {
    std::thread(TickLoop).detach();
  } catch (const std::system_error&) {
  }
}

thread_local StopToken* own_token = nullptr;
thread_local uint64_t own_seen = 0;

}  // namespace

StopToken::StopToken(StopTrips trips)
    : deadline_(trips.deadline),
      on_shutdown_(trips.on_shutdown),
      owner_poll_(std::move(trips.owner_poll)),
      owner_(std::this_thread::get_id()) {}

void StopToken::Stop(StopCause cause) noexcept {
  StopCause none = StopCause::kNone;
  cause_.compare_exchange_strong(none, cause, std::memory_order_relaxed);
}

bool StopToken::Check() {
  if (Stopped()) return true;
  if (deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
    Stop(StopCause::kDeadline);
  } else if (on_shutdown_ && shutdown_noted.load(std::memory_order_relaxed)) {
    Stop(StopCause::kShutdown);
  } else if (owner_poll_ && std::this_thread::get_id() == owner_ && owner_poll_()) {
    Stop(StopCause::kRequested);
  }
  return Stopped();
}

StopScope::StopScope(StopToken* token) noexcept : previous_token_(own_token), previous_seen_(own_seen) {
  own_token = token;
  own_seen = tick.load(std::memory_order_relaxed);
  if (token == nullptr) return;
  EnsureTicker();
  if (live_scopes.fetch_add(1, std::memory_order_acq_rel) == 0) live_scopes.notify_one();
}

StopScope::~StopScope() {
  if (own_token != nullptr) live_scopes.fetch_sub(1, std::memory_order_acq_rel);
  own_token = previous_token_;
  own_seen = previous_seen_;
}

StopToken* CurrentStopToken() noexcept {
  return own_token;
}

bool StopRequested() {
  StopToken* token = own_token;
  if (token == nullptr) return false;
  if (!token->Stopped()) {
    const uint64_t now = tick.load(std::memory_order_relaxed);
    if (now == own_seen) return false;
    own_seen = now;
    if (!token->Check()) return false;
  }
  if (std::this_thread::get_id() != token->owner_) token->seen_away_.store(true, std::memory_order_relaxed);
  return true;
}

void NoteShutdown(bool caught) noexcept {
  shutdown_noted.store(caught, std::memory_order_relaxed);
}

}  // namespace parallel
