// Tells the analytics service how the program is used: per run a session start, a heartbeat every minute and a
// stop, and nine milestone events, each at most once per session and flagged the first time on the installation.
// Nothing is sent while the user's switch is off. Posts leave one at a time; answers are not read.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "foundation/http/Transport.h"
#include "services/analytics/AnalyticsState.h"

namespace analytics {

// The session's usage counts so far: geometry edits, saves, imports and the last import's format.
struct UsageTotals {
  uint64_t edits = 0;
  uint64_t saves = 0;
  uint64_t imports = 0;
  std::string last_format;
};

struct ClientInfo {
  std::string installation_id;
  std::string version;
  std::string platform;
  std::string os;
  std::string mcp_mode;  // "off", "input" or "agent"
};

class AnalyticsSender {
 public:
  using Clock = std::function<int64_t()>;  // monotonic, nanoseconds

  AnalyticsSender(std::unique_ptr<http::Transport> transport, std::string base_url, ClientInfo info, Clock clock);

  void SetEnabled(bool enabled);
  void Tick();
  void PostEvent(Milestone kind, bool first, std::string_view detail);
  // Waits at most `wait_ms` on the system's monotonic clock for the queue to drain.
  void Shutdown(int64_t wait_ms);

 private:
  struct Post {
    std::string path;
    std::string body;
  };
  void StartSession();
  void PostSession(std::string_view kind);
  void Pump();

  std::unique_ptr<http::Transport> transport_;
  std::string base_url_;
  ClientInfo info_;
  Clock clock_;
  bool enabled_ = false;
  bool session_started_ = false;
  bool request_in_flight_ = false;
  std::string session_id_;
  int64_t session_start_ = 0;
  int64_t last_heartbeat_ = 0;
  std::deque<Post> queue_;
};

class AnalyticsClient {
 public:
  // Switches the sender to the state's setting and records the launch.
  AnalyticsClient(std::filesystem::path state_path, AnalyticsState state, std::unique_ptr<AnalyticsSender> sender);

  void Record(Milestone kind, std::string_view detail);
  [[nodiscard]] bool UsageStatistics() const { return state_.usage_statistics; }
  void SetUsageStatistics(bool on);
  [[nodiscard]] bool HasRecorded(Milestone kind) const { return recorded_.contains(kind); }
  void ObserveUsage(const UsageTotals& counters);
  void Tick() { sender_->Tick(); }
  void Shutdown() { sender_->Shutdown(3000); }

 private:
  std::filesystem::path state_path_;
  AnalyticsState state_;
  std::unique_ptr<AnalyticsSender> sender_;
  std::set<Milestone> recorded_;
  uint64_t last_geometry_edits_ = 0;
  uint64_t last_saves_ = 0;
  uint64_t last_imports_ = 0;
};

// None when no transport can be made.
std::unique_ptr<AnalyticsClient> MakeAnalyticsClient(const std::filesystem::path& state_path, std::string base_url,
                                                     std::string platform, std::string version, std::string mcp_mode);

}  // namespace analytics
