// Which online services, recovery copies and welcome screen a run gets, decided once at start-up from the
// environment and the command line. Automation runs (command-line snapshots) switch most off.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "app/Environment.h"

namespace app {

// QUARVEL_FEEDBACK_URL, else the services' feedback address.
std::string FeedbackUrl(const EnvironmentReader& environment = GetEnv);
// None (analytics off) in a snapshot run, under --mcp=input or when QUARVEL_ANALYTICS is "off"; else
// QUARVEL_ANALYTICS_URL or the services' address.
std::optional<std::string> AnalyticsUrl(const AppOptions& options, const EnvironmentReader& environment = GetEnv);
// None in an automation run, even with QUARVEL_UPDATES_URL set; else that variable unchanged or the services'
// address for this platform.
std::optional<std::string> UpdatesUrl(const AppOptions& options, const EnvironmentReader& environment = GetEnv);
// QUARVEL_COMMUNITY_URL in any run; else none in an automation run, or the services' address.
std::optional<std::string> CommunityUrl(const AppOptions& options, const EnvironmentReader& environment = GetEnv);
// QUARVEL_MATERIAL_LIBRARY (an address or a folder) in any run; else none in an automation run, or the services'
// address.
std::optional<std::string> MaterialLibrarySource(const AppOptions& options,
                                                 const EnvironmentReader& environment = GetEnv);
// QUARVEL_RECOVERY_SECONDS when it is a whole number of seconds from 0 to 2^31 - 1, in any run; otherwise (with a
// warning when the variable is set) none in an automation run, else 120 seconds.
std::optional<std::chrono::seconds> RecoveryInterval(const AppOptions& options,
                                                     const EnvironmentReader& environment = GetEnv);
// Always when QUARVEL_WELCOME is "on" and never when it is "off"; otherwise only for a plain start without a model
// or snapshots.
bool OfferWelcome(const AppOptions& options, const EnvironmentReader& environment = GetEnv);

}  // namespace app
