// The analytics client: each milestone once per session, the usage switch, and making the client.
#include "services/analytics/AnalyticsClient.h"

#include <utility>

#include "services/SteadyClock.h"

namespace analytics {

// Turns milestones, whether recorded directly or derived from usage totals, into stored state and
// events for the sender. recorded_ limits a milestone to one event per session, while
// state_.milestones decides whether that event is the installation's first. The constructor passes
// the switch to the sender before it records the launch, because a sender that is off drops
// events.
AnalyticsClient::AnalyticsClient(std::filesystem::path state_path, AnalyticsState state,
                                 std::unique_ptr<AnalyticsSender> sender)
    : state_path_(std::move(state_path)), state_(std::move(state)), sender_(std::move(sender)) {
  sender_->SetEnabled(state_.usage_statistics);
  Record(Milestone::kLaunch, "");
}

void AnalyticsClient::Record(Milestone kind, std::string_view detail) {
  if (!recorded_.insert(kind).second) return;
  // Reached while the switch is off, a milestone is still stored, so it is never sent as a first later.
  const bool first = state_.milestones.insert(kind).second;
  if (first) SaveState(state_path_, state_);
  sender_->PostEvent(kind, first, detail);
}

void AnalyticsClient::SetUsageStatistics(bool on) {
  if (state_.usage_statistics == on) return;
  state_.usage_statistics = on;
  SaveState(state_path_, state_);
  sender_->SetEnabled(on);
  if (!on) return;
  // The sender begins a new session after being switched on, so milestones may be posted again;
  // those already stored go out with first set to false.
  recorded_.clear();
  Record(Milestone::kLaunch, "");
}

// Only a rise since the previous call counts: edits going from 3 to 5 make one Record call, and a
// drop merely lowers the baseline.
void AnalyticsClient::ObserveUsage(const UsageTotals& counters) {
  if (counters.edits > last_geometry_edits_) Record(Milestone::kGeometry, "");
  if (counters.saves > last_saves_) Record(Milestone::kSave, "");
  if (counters.imports > last_imports_) Record(Milestone::kImport, counters.last_format);
  last_geometry_edits_ = counters.edits;
  last_saves_ = counters.saves;
  last_imports_ = counters.imports;
}

std::unique_ptr<AnalyticsClient> MakeAnalyticsClient(const std::filesystem::path& state_path, std::string base_url,
                                                     std::string platform, std::string version, std::string mcp_mode) {
  std::unique_ptr<http::Transport> transport = http::MakeThreadedTransport();
  if (!transport) return nullptr;
  AnalyticsState state = LoadState(state_path);
  // Copies the identifier, so this must come before state is moved into the client below.
  ClientInfo info{state.installation_id, std::move(version), std::move(platform), OsVersionText(), std::move(mcp_mode)};
  auto sender = std::make_unique<AnalyticsSender>(std::move(transport), std::move(base_url), std::move(info),
                                                  services::SteadyNanoseconds);
  return std::make_unique<AnalyticsClient>(state_path, std::move(state), std::move(sender));
}

}  // namespace analytics
