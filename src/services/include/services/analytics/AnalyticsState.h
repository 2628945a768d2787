// The installation's analytics state, kept in "analytics.txt": a random identifier, the usage-statistics switch and
// the milestones the installation has reached.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace analytics {

enum class Milestone : int32_t {
  kLaunch = 0,
  kGeometry = 1,
  kSave = 2,
  kImport = 3,
  kPlugin = 4,
  kMcp = 5,
  kWelcomeSample = 6,
  kWelcomeOpen = 7,
  kWelcomeStart = 8,
};
inline constexpr int32_t kMilestoneCount = 9;

// Empty for a number outside the table.
std::string_view MilestoneShortName(Milestone kind);
std::string_view MilestoneEventName(Milestone kind);
std::optional<Milestone> ParseMilestone(std::string_view short_name);

struct AnalyticsState {
  std::string installation_id;
  bool usage_statistics = true;
  std::set<Milestone> milestones;
  friend bool operator==(const AnalyticsState&, const AnalyticsState&) = default;
};

// A random version-4 UUID in its 36-character lower-case form.
std::string NewUuid();
// Forgiving: a missing or invalid identifier is made anew (dropping the listed milestones); a valid one without a
// milestones line counts every milestone as reached, so such an installation never sends one as its first.
AnalyticsState ParseState(std::string_view text);
std::string FormatState(const AnalyticsState& state);
// Reads the file and rewrites it in its normal form when it differs.
AnalyticsState LoadState(const std::filesystem::path& path);
// Failures are ignored.
void SaveState(const std::filesystem::path& path, const AnalyticsState& state);

// "Linux " and the kernel release, or "Linux".
std::string OsVersionText();
// A JSON string literal: backslash, quote and control bytes escaped, every other byte copied; with a maximum, cut
// after that many UTF-8 characters.
std::string JsonQuote(std::string_view text, std::optional<size_t> max_characters = std::nullopt);

}  // namespace analytics
