// Posting the analytics session and events, one post at a time, with the heartbeat.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "services/analytics/AnalyticsClient.h"

namespace analytics {
namespace {

// Builds JSON bodies for session and event posts, queues them and sends them in order, with at
// most one request in flight. Events and session posts only append to the queue; Pump, run by each
// Tick and repeatedly by Shutdown, does the sending. A session starts with the first event or the
// first enabled Tick, whichever comes earlier, and switching off ends it without a stop post.
constexpr int64_t kHeartbeatNanoseconds = 60'000'000'000;
constexpr double kMaxElapsedSeconds = 31'622'400;  // 366 days
constexpr std::string_view kHeartbeatPath = "sessions/heartbeat";

std::string OrUnknown(std::string_view text) {
  return text.empty() ? "unknown" : std::string(text);
}

}  // namespace

AnalyticsSender::AnalyticsSender(std::unique_ptr<http::Transport> transport, std::string base_url, ClientInfo info,
                                 Clock clock)
    : transport_(std::move(transport)),
      base_url_(std::move(base_url)),
      info_(std::move(info)),
      clock_(std::move(clock)) {}

void AnalyticsSender::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) return;
  session_started_ = false;
  // Drops what is still waiting, but leaves request_in_flight_ alone: a request already sent must
  // still be collected by Pump.
  queue_.clear();
}

void AnalyticsSender::StartSession() {
  session_id_ = NewUuid();
  session_start_ = last_heartbeat_ = clock_();
  session_started_ = true;
  PostSession("start");
}

void AnalyticsSender::PostEvent(Milestone kind, bool first, std::string_view detail) {
  if (!enabled_) return;
  // Queues the start post ahead of this event, so the service hears of the session first.
  if (!session_started_) StartSession();
  std::string body = fmt::format(
      R"({{"installation_id":{},"session_id":{},"event":{},"first":{},"version":{},"platform":{},"os":{},"mcp_mode":{})",
      JsonQuote(info_.installation_id), JsonQuote(session_id_), JsonQuote(MilestoneEventName(kind)),
      first ? "true" : "false", JsonQuote(OrUnknown(info_.version), 64), JsonQuote(info_.platform),
      JsonQuote(OrUnknown(info_.os), 256), JsonQuote(info_.mcp_mode));
  // The format string above leaves the object open so that this optional member can be added
  // before the closing brace.
  if (!detail.empty()) body += R"(,"format":)" + JsonQuote(detail);
  body += '}';
  queue_.push_back({"events", std::move(body)});
}

void AnalyticsSender::PostSession(std::string_view kind) {
  std::string path = fmt::format("sessions/{}", kind);
  // A newer heartbeat replaces one still waiting, so heartbeats do not pile up behind a slow
  // request.
  if (path == kHeartbeatPath) std::erase_if(queue_, [](const Post& post) { return post.path == kHeartbeatPath; });
  const double elapsed = std::clamp(static_cast<double>(clock_() - session_start_) / 1e9, 0.0, kMaxElapsedSeconds);
  // Numbers ignore the user's locale: the decimal separator is always a full stop.
  std::string body = fmt::format(
      R"({{"installation_id":{},"session_id":{},"elapsed_seconds":{:.3f},"version":{},"platform":{},"os":{}}})",
      JsonQuote(info_.installation_id), JsonQuote(session_id_), elapsed, JsonQuote(OrUnknown(info_.version), 64),
      JsonQuote(info_.platform), JsonQuote(OrUnknown(info_.os), 256));
  queue_.push_back({std::move(path), std::move(body)});
}

void AnalyticsSender::Tick() {
  if (enabled_) {
    const int64_t now = clock_();
    if (!session_started_) {
      StartSession();
    } else if (now - last_heartbeat_ >= kHeartbeatNanoseconds) {
      // Set to now rather than advanced by one period, so a long gap between ticks yields one
      // heartbeat, not a burst.
      last_heartbeat_ = now;
      PostSession("heartbeat");
    }
  }
  // Runs even when disabled, to collect the answer of a request sent before the switch went off.
  Pump();
}

void AnalyticsSender::Pump() {
  if (request_in_flight_) {
    // Only the arrival of a result matters here; its content is not looked at, and a failed post
    // is not queued again.
    if (!transport_->Poll()) return;
    request_in_flight_ = false;
  }
  if (queue_.empty()) return;
  Post post = std::move(queue_.front());
  queue_.pop_front();
  http::Request request;
  request.url = base_url_ + "/" + post.path;
  request.contentType = "application/json";
  request.body.assign(post.body.begin(), post.body.end());
  request.timeout = std::chrono::milliseconds(2000);
  transport_->Send(std::move(request));
  request_in_flight_ = true;
}

void AnalyticsSender::Shutdown(int64_t wait_ms) {
  if (enabled_ && session_started_) {
    // The stop post carries the elapsed time itself, so a waiting heartbeat would only use up the
    // limited wait.
    std::erase_if(queue_, [](const Post& post) { return post.path == kHeartbeatPath; });
    PostSession("stop");
  }
  session_started_ = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (true) {
    // Pumping comes before the deadline check, so even a wait of 0 gets one attempt; posts still
    // queued at the deadline stay unsent.
    Pump();
    if (!request_in_flight_ && queue_.empty()) return;
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace analytics
