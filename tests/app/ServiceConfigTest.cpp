// Which services a run gets from the environment and the command line.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/ServiceConfig.h"

namespace {

using app::AppOptions;
using Variables = std::map<std::string, std::string>;

// A single viewport snapshot is what makes these options an automation run. The tests below pass
// it wherever a service has to behave differently from a plain start.
AppOptions Snapshot() {
  return {.snapshots = {{"view.png", app::SnapshotKind::kViewport}}};
}

// The text "not a url" has to come back untouched, so nothing may validate or repair the variable
// here. The built-in address is expected only when the variable is unset.
TEST(ServiceConfigTest, FeedbackUsesTheVariableAsIs) {
  EXPECT_EQ(app::FeedbackUrl(app_test::Environment({})), "https://quarvel.app/api/feedback");
  EXPECT_EQ(app::FeedbackUrl(app_test::Environment({{"QUARVEL_FEEDBACK_URL", "not a url"}})), "not a url");
}

// The rows fix the precedence: a snapshot run and the value "off" each win over an address given
// in QUARVEL_ANALYTICS_URL. The match on "off" is case-sensitive, so "OFF" leaves the default
// address in place. Of the two automation modes, input mode gets no address while agent mode keeps
// the default.
TEST(ServiceConfigTest, AnalyticsFollowTheVariablesOutsideSnapshotRuns) {
  const struct {
    const char* name;
    AppOptions options;
    Variables variables;
    std::optional<std::string> url;
  } cases[] = {
      {"Default", {}, {}, "https://quarvel.app/api"},
      {"Snapshot", Snapshot(), {{"QUARVEL_ANALYTICS_URL", "http://local"}}, std::nullopt},
      {"Off", {}, {{"QUARVEL_ANALYTICS", "off"}, {"QUARVEL_ANALYTICS_URL", "http://local"}}, std::nullopt},
      {"OffInCapitals", {}, {{"QUARVEL_ANALYTICS", "OFF"}}, "https://quarvel.app/api"},
      {"Variable", {}, {{"QUARVEL_ANALYTICS_URL", "http://local"}}, "http://local"},
      {"InputMode", {.mcp_mode = mcp::Mode::kInput}, {}, std::nullopt},
      {"AgentMode", {.mcp_mode = mcp::Mode::kAgent}, {}, "https://quarvel.app/api"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::AnalyticsUrl(c.options, app_test::Environment(c.variables)), c.url);
  }
}

// The update check is refused in an automation run even with its variable; the community link and the material
// library follow their variables in any run.
TEST(ServiceConfigTest, AutomationRunsSwitchServicesOff) {
  // The three values differ from each other, so a function that read another service's variable
  // would fail the rows that use them.
  const Variables all = {{"QUARVEL_UPDATES_URL", "http://updates"},
                         {"QUARVEL_COMMUNITY_URL", "http://community"},
                         {"QUARVEL_MATERIAL_LIBRARY", "/srv/materials"}};
  const struct {
    const char* name;
    AppOptions options;
    Variables variables;
    std::optional<std::string> updates, community, materials;
  } cases[] = {
      {"Plain",
       {},
       {},
       "https://quarvel.app/api/releases/latest/linux",
       "https://quarvel.app/api/community",
       "https://quarvel.app/api/materials"},
      {"PlainWithVariables", {}, all, "http://updates", "http://community", "/srv/materials"},
      {"Snapshot", Snapshot(), {}, std::nullopt, std::nullopt, std::nullopt},
      {"SnapshotWithVariables", Snapshot(), all, std::nullopt, "http://community", "/srv/materials"},
      {"Agent", {.mcp_mode = mcp::Mode::kAgent}, {}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto environment = app_test::Environment(c.variables);
    EXPECT_EQ(app::UpdatesUrl(c.options, environment), c.updates);
    EXPECT_EQ(app::CommunityUrl(c.options, environment), c.community);
    EXPECT_EQ(app::MaterialLibrarySource(c.options, environment), c.materials);
  }
}

// Text that is refused counts as unset: 120 seconds in a plain run, no interval in a snapshot run.
// An accepted number applies to both. 2147483647 is the largest 32-bit int and passes, while
// 2147483648 is one too many and falls back like "30s". A minus sign alone does not decide it,
// since "-0" gives 0 but "-5" is refused.
TEST(ServiceConfigTest, RecoveryIntervalTakesWholeSecondsOnly) {
  const struct {
    const char* value;
    std::optional<int> plain, snapshot;
  } cases[] = {
      {"", 120, std::nullopt},
      {"300", 300, 300},
      {"0", 0, 0},
      {"-0", 0, 0},
      {"2147483647", 2147483647, 2147483647},
      {" 30", 120, std::nullopt},
      {"30s", 120, std::nullopt},
      {"+30", 120, std::nullopt},
      {"1.5", 120, std::nullopt},
      {"-5", 120, std::nullopt},
      {"-", 120, std::nullopt},
      {"99999999999", 120, std::nullopt},
      {"2147483648", 120, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto environment = app_test::Environment({{"QUARVEL_RECOVERY_SECONDS", c.value}});
    // Transforming an empty optional leaves it empty, and 300 becomes 300 seconds, so one table
    // column can express both outcomes.
    const auto seconds = [](std::optional<int> value) {
      return value.transform([](int s) { return std::chrono::seconds(s); });
    };
    EXPECT_EQ(app::RecoveryInterval({}, environment), seconds(c.plain));
    EXPECT_EQ(app::RecoveryInterval(Snapshot(), environment), seconds(c.snapshot));
  }
}

TEST(ServiceConfigTest, RecoveryIntervalWarnsAboutAValueItIgnores) {
  ::testing::internal::CaptureStdout();
  // Of the three calls only this one may print a warning. The valid "30" and the unset variable
  // must stay silent, and all three write into the same capture.
  app::RecoveryInterval({}, app_test::Environment({{"QUARVEL_RECOVERY_SECONDS", "30s"}}));
  app::RecoveryInterval({}, app_test::Environment({{"QUARVEL_RECOVERY_SECONDS", "30"}}));
  app::RecoveryInterval({}, app_test::Environment({}));
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Matching the end of the output allows other text before the warning but none after it, so the
  // two later calls are covered too.
  EXPECT_TRUE(out.ends_with("[warning] Ignoring QUARVEL_RECOVERY_SECONDS=30s: not a whole number of seconds\n")) << out;
  // The search resumes one character past the first "warning", so finding nothing means there is
  // no second one. With no warning at all, npos + 1 wraps to 0 and this check would still pass;
  // the check above rules that case out.
  EXPECT_EQ(out.find("warning", out.find("warning") + 1), std::string::npos) << out;
}

// "on" forces the welcome even with a model or a snapshot, and "off" suppresses it on a plain
// start. "ON" is not recognised, so a start with a model stays without it.
TEST(ServiceConfigTest, WelcomeOnlyForAPlainStartUnlessAskedFor) {
  const AppOptions with_model{.model_path = "model.qrvl"};
  const auto none = app_test::Environment({});
  const auto on = app_test::Environment({{"QUARVEL_WELCOME", "on"}});
  const auto capitals = app_test::Environment({{"QUARVEL_WELCOME", "ON"}});
  const auto off = app_test::Environment({{"QUARVEL_WELCOME", "off"}});
  EXPECT_TRUE(app::OfferWelcome({}, none));
  EXPECT_FALSE(app::OfferWelcome({}, off));
  EXPECT_FALSE(app::OfferWelcome(with_model, none));
  EXPECT_TRUE(app::OfferWelcome(with_model, on));
  EXPECT_FALSE(app::OfferWelcome(with_model, capitals));
  EXPECT_FALSE(app::OfferWelcome(Snapshot(), none));
  EXPECT_TRUE(app::OfferWelcome(Snapshot(), on));
}

}  // namespace
