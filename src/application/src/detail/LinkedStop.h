// A background job's run stop: the job's own stop source (Esc, a reset) and shutdown signals trip the token its
// kernel loops ask, so that a long conversion ends and its partial model is thrown away.
#pragma once

#include <stop_token>
#include <utility>

#include "foundation/parallel/StopToken.h"

namespace application::detail {

// Runs `body` on this thread under a token that `stop` stops.
template <typename Body>
auto RunUnderLinkedStop(const std::stop_token& stop, Body&& body) {
  parallel::StopToken token;
  const std::stop_callback linked(stop, [&token] { token.Stop(parallel::StopCause::kRequested); });
  const parallel::StopScope scope(&token);
  return std::forward<Body>(body)();
}

}  // namespace application::detail
