// Service settings from the environment and the command line.
#include "app/ServiceConfig.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cstdint>
#include <string_view>

namespace app {
namespace {

// Resolves service addresses, the recovery interval and the welcome choice from the command-line
// options and an environment reader supplied by the caller. An empty optional means the feature
// gets no address or interval. The order of the checks decides who wins: analytics and updates
// test the kind of run first, so no variable can turn them on in an excluded run. The community,
// material, recovery and welcome settings read their variable first, so an explicit value holds
// even in an automation run.
constexpr std::string_view kServiceBaseUrl = "https://quarvel.app";
constexpr std::chrono::seconds kDefaultRecoveryInterval{120};

// Any bridge mode other than kOff counts here, which is broader than the test in AnalyticsUrl,
// where only kInput and snapshots are excluded.
bool IsAutomationRun(const AppOptions& options) {
  return !options.snapshots.empty() || options.mcp_mode != mcp::Mode::kOff;
}

std::string ServiceUrl(std::string_view path) {
  return std::string(kServiceBaseUrl) + std::string(path);
}

// An optional "-" and decimal digits only, within 32 bits and not below zero ("-0" is zero).
std::optional<std::chrono::seconds> ParseWholeSeconds(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  // The digits are checked without the sign because from_chars would stop quietly at a stray
  // character. Empty text, a lone "-", "+5" and "--5" all end here.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int32_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // "2147483648" passes the digit check but overflows int32_t, so from_chars sets an error. "-5"
  // parses and is refused by the sign test, while "-0" yields 0 and passes.
  if (error != std::errc() || end != text.data() + text.size() || seconds < 0) return std::nullopt;
  return std::chrono::seconds(seconds);
}

}  // namespace

std::string FeedbackUrl(const EnvironmentReader& environment) {
  return environment("QUARVEL_FEEDBACK_URL").value_or(ServiceUrl("/api/feedback"));
}

std::optional<std::string> AnalyticsUrl(const AppOptions& options, const EnvironmentReader& environment) {
  // An agent's session counts as use; input-mode tests and snapshots do not.
  if (!options.snapshots.empty() || options.mcp_mode == mcp::Mode::kInput) return std::nullopt;
  // An unset variable compares unequal to "off" and carries on. The match is exact, so "OFF" does
  // not switch analytics off.
  if (environment("QUARVEL_ANALYTICS") == "off") return std::nullopt;
  return environment("QUARVEL_ANALYTICS_URL").value_or(ServiceUrl("/api"));
}

std::optional<std::string> UpdatesUrl(const AppOptions& options, const EnvironmentReader& environment) {
  if (IsAutomationRun(options)) return std::nullopt;
  return environment("QUARVEL_UPDATES_URL").value_or(ServiceUrl("/api/releases/latest/linux"));
}

std::optional<std::string> CommunityUrl(const AppOptions& options, const EnvironmentReader& environment) {
  if (auto url = environment("QUARVEL_COMMUNITY_URL")) return url;
  if (IsAutomationRun(options)) return std::nullopt;
  return ServiceUrl("/api/community");
}

std::optional<std::string> MaterialLibrarySource(const AppOptions& options, const EnvironmentReader& environment) {
  if (auto source = environment("QUARVEL_MATERIAL_LIBRARY")) return source;
  if (IsAutomationRun(options)) return std::nullopt;
  return ServiceUrl("/api/materials");
}

std::optional<std::chrono::seconds> RecoveryInterval(const AppOptions& options, const EnvironmentReader& environment) {
  if (const auto value = environment("QUARVEL_RECOVERY_SECONDS")) {
    // This tests whether a number was parsed, not its value: "0" returns zero seconds, which
    // callers can tell from an empty optional. Text such as "2m" is logged and then treated as if
    // the variable were unset.
    if (const auto seconds = ParseWholeSeconds(*value)) return seconds;
    spdlog::warn("Ignoring QUARVEL_RECOVERY_SECONDS={}: not a whole number of seconds", *value);
  }
  if (IsAutomationRun(options)) return std::nullopt;
  return kDefaultRecoveryInterval;
}

bool OfferWelcome(const AppOptions& options, const EnvironmentReader& environment) {
  // Values other than "on" and "off" fall through without a warning to the default: offer it only
  // outside automation and with no model named to open.
  if (const auto welcome = environment("QUARVEL_WELCOME")) {
    if (*welcome == "on") return true;
    if (*welcome == "off") return false;
  }
  return !IsAutomationRun(options) && options.model_path.empty();
}

}  // namespace app
