// Running a call under a run's stop that another thread asks for a while after the call begins.
#pragma once

#include <chrono>
#include <thread>

#include "foundation/parallel/StopToken.h"

namespace model::test {

// Calls `call` on this thread under a token of its own, which another thread stops `delay` after the call begins;
// returns what the call returned, once the stopping thread is done.
template <typename Call>
auto CallStoppedAfter(std::chrono::milliseconds delay, Call&& call) {
  parallel::StopToken token;
  std::thread stopper([&] {
    std::this_thread::sleep_for(delay);
    token.Stop(parallel::StopCause::kRequested);
  });
  const parallel::StopScope scope(&token);
  auto result = call();
  stopper.join();
  return result;
}

}  // namespace model::test
