// Usage analytics over a fake transport and clock: the state file, milestones, sessions, heartbeats and shutdown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/WholeFile.h"
#include "services/analytics/AnalyticsClient.h"

namespace {

namespace fs = std::filesystem;
using analytics::AnalyticsClient;
using analytics::AnalyticsSender;
using analytics::AnalyticsState;
using analytics::Milestone;

// Tests the analytics code from its text helpers up to a whole client. The first tests call the
// state parser, the UUID maker and the JSON quoting directly; the others run an AnalyticsClient
// whose sender posts into a fake transport and reads the time from a fixture member. Time moves
// only when a test adds to that member, in nanoseconds, and posts are collected after Tick or
// Shutdown has pushed them out. Reading the collected posts also clears them, so each check sees
// just what was sent since the last one.
constexpr int64_t kMinute = 60'000'000'000;

TEST(AnalyticsStateTest, ReadsForgivinglyAndFormatsThreeLines) {
  const std::string id = "0123abcd-_XYZ";
  const auto parse = [](const std::string& text) { return analytics::ParseState(text); };

  // The input mixes what a hand-edited file may hold: a carriage return that must not end up in
  // the identifier, an empty and an unknown milestone, a second milestones line that adds to the
  // first, an unknown key and a line without an equals sign.
  AnalyticsState state = parse("installation_id=" + id +
                               "\r\nusage_statistics=OFF\nmilestones=save,,bogus,launch\n"
                               "milestones=plugin\nother=1\nno equals\n");
  EXPECT_EQ(state.installation_id, id);
  EXPECT_TRUE(state.usage_statistics);  // only "off" switches it off
  EXPECT_EQ(state.milestones, (std::set<Milestone>{Milestone::kLaunch, Milestone::kSave, Milestone::kPlugin}));
  // Milestones come out in a fixed order, not as read: save stood before launch in the input.
  EXPECT_EQ(analytics::FormatState(state),
            "installation_id=" + id + "\nusage_statistics=on\nmilestones=launch,save,plugin\n");

  EXPECT_FALSE(parse("installation_id=" + id + "\nusage_statistics=off\nmilestones=").usage_statistics);
  EXPECT_TRUE(parse("installation_id=" + id + "\nusage_statistics=\nmilestones=").usage_statistics);
  // A known installation without a milestones line has reached them all.
  EXPECT_EQ(parse("installation_id=" + id).milestones.size(), 9u);

  // Invalid identifiers are replaced and the listed milestones dropped.
  for (const std::string& bad : std::vector<std::string>{"has space", "has.dot", std::string(129, 'a'), ""}) {
    // 129 characters is one over the limit, and 128 is still accepted below. A replaced identifier
    // is a new UUID, hence the length of 36, and it starts with no milestones because the listed
    // ones belonged to another installation.
    const AnalyticsState fresh = parse("installation_id=" + bad + "\nmilestones=save\n");
    EXPECT_EQ(fresh.installation_id.size(), 36u) << bad;
    EXPECT_TRUE(fresh.milestones.empty()) << bad;
  }
  EXPECT_EQ(parse("installation_id=" + std::string(128, 'a') + "\nmilestones=").installation_id, std::string(128, 'a'));
}

TEST(AnalyticsStateTest, UuidsAreVersionFourAndDiffer) {
  const std::string uuid = analytics::NewUuid();
  ASSERT_EQ(uuid.size(), 36u);
  // Groups of 8, 4, 4, 4 and 12 digits put the dashes here. Index 14 opens the third group and
  // holds the version; index 19 opens the fourth and holds the variant, which allows only 8, 9, a
  // or b.
  for (const size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(uuid[dash], '-');
  EXPECT_EQ(uuid[14], '4');
  EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);
  EXPECT_NE(uuid, analytics::NewUuid());
}

TEST(AnalyticsStateTest, JsonQuoteEscapesOnlyWhatJsonNeedsAndCutsByCharacters) {
  EXPECT_EQ(analytics::JsonQuote("a\"b\\c\n\x01\x7f"), "\"a\\\"b\\\\c\\u000a\\u0001\x7f\"");
  // The limit counts characters, not bytes: two characters here are three bytes. Cutting after two
  // bytes would split the é and leave invalid UTF-8.
  EXPECT_EQ(analytics::JsonQuote("h\xc3\xa9llo", 2), "\"h\xc3\xa9\"");
  EXPECT_EQ(analytics::JsonQuote("abc", 5), "\"abc\"");
  EXPECT_EQ(analytics::JsonQuote("abc", 0), "\"\"");
}

// Stands in for the network. The sender owns the transport, so the requests live in a separate
// Shared struct that the test can still reach; it must outlive the client. Send records a request
// at once, even while hanging, and Poll then reports either success (204) or nothing yet.
class FakeTransport : public http::Transport {
 public:
  struct Shared {
    std::vector<http::Request> sent;
    bool hangs = false;
  };
  explicit FakeTransport(Shared& shared) : shared_(shared) {}
  void Send(http::Request request) override { shared_.sent.push_back(std::move(request)); }
  std::optional<http::PostResult> Poll() override {
    if (shared_.hangs) return std::nullopt;
    return http::PostResult(204);
  }

 private:
  Shared& shared_;
};

class AnalyticsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = fs::temp_directory_path() / ("quarvel-analytics-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove(path);
  }
  void TearDown() override { fs::remove(path); }

  // Starts a client from whatever the state file holds, so a second call in one test acts as the
  // next run of the program. The identifier is copied into the info before the state is moved into
  // the client; the other order would read a moved-from string.
  std::unique_ptr<AnalyticsClient> Make(std::string version = "0.28", std::string os = "Linux 6.1") {
    AnalyticsState state = analytics::LoadState(path);
    analytics::ClientInfo info{state.installation_id, std::move(version), "linux", std::move(os), "off"};
    // The clock lambda reads the member on each call, so advancing it also affects clients already
    // made.
    auto sender = std::make_unique<AnalyticsSender>(std::make_unique<FakeTransport>(posts), "https://a.test/api",
                                                    std::move(info), [this] { return now; });
    return std::make_unique<AnalyticsClient>(path, std::move(state), std::move(sender));
  }
  // Pumps until everything queued went out.
  std::vector<std::pair<std::string, nlohmann::json>> Drain(AnalyticsClient& client) {
    // Twenty ticks are more than any queue in these tests needs, but nothing drains while the
    // transport hangs.
    for (int i = 0; i < 20; ++i) client.Tick();
    return Collect();
  }
  // The posts sent so far, as (path, body as JSON).
  std::vector<std::pair<std::string, nlohmann::json>> Collect() {
    std::vector<std::pair<std::string, nlohmann::json>> out;
    for (const http::Request& request : posts.sent) {
      EXPECT_EQ(request.contentType, "application/json");
      EXPECT_EQ(request.timeout, std::chrono::milliseconds(2000));
      out.emplace_back(request.url.substr(std::string("https://a.test/api/").size()),
                       nlohmann::json::parse(request.body));
    }
    posts.sent.clear();
    return out;
  }
  // Shortens posts for comparison: an event gives its name, with "!" when it is the installation's
  // first, and any other post gives its path. The body is const, so an event must carry "first";
  // looking up a missing key there is not allowed.
  static std::vector<std::string> Events(const std::vector<std::pair<std::string, nlohmann::json>>& sent) {
    std::vector<std::string> names;
    for (const auto& [path, body] : sent) {
      names.push_back(path == "events" ? body["event"].get<std::string>() + (body["first"] ? "!" : "") : path);
    }
    return names;
  }

  FakeTransport::Shared posts;
  fs::path path;
  int64_t now = 0;
};

TEST_F(AnalyticsClientTest, FirstStartWritesTheStateAndSendsStartThenTheFirstLaunch) {
  auto client = Make();
  // Read before any tick: creating the client is enough to store the launch. The identifier line
  // is random, so only the ending is compared.
  const std::string text = ReadFileToString(path);
  ASSERT_TRUE(text.ends_with("\nusage_statistics=on\nmilestones=launch\n")) << text;
  const auto sent = Drain(*client);
  EXPECT_EQ(Events(sent), (std::vector<std::string>{"sessions/start", "app_launched!"}));
  const nlohmann::json& event = sent[1].second;
  EXPECT_EQ(event["session_id"], sent[0].second["session_id"]);
  EXPECT_EQ(event["os"], "Linux 6.1");
  EXPECT_EQ(event["mcp_mode"], "off");
  EXPECT_FALSE(event.contains("format"));
  EXPECT_EQ(sent[0].second["elapsed_seconds"], 0.0);
}

TEST_F(AnalyticsClientTest, BodiesKeepTheirKeyOrderAndCutLongTexts) {
  auto client = Make(std::string(70, 'v'), "");
  // Ticks by hand instead of calling Drain, because parsing into nlohmann::json sorts the keys and
  // would hide the order checked here.
  for (int i = 0; i < 20; ++i) client->Tick();
  ASSERT_EQ(posts.sent.size(), 2u);
  const std::string session(posts.sent[0].body.begin(), posts.sent[0].body.end());
  EXPECT_TRUE(session.starts_with(R"({"installation_id":")")) << session;
  EXPECT_NE(session.find(R"(","elapsed_seconds":0.000,"version":")" + std::string(64, 'v') +
                         R"(","platform":"linux","os":"unknown"})"),
            std::string::npos)
      << session;
  const std::string event(posts.sent[1].body.begin(), posts.sent[1].body.end());
  EXPECT_NE(event.find(R"(","event":"app_launched","first":true,"version":")"), std::string::npos) << event;
  EXPECT_TRUE(event.ends_with(R"(","platform":"linux","os":"unknown","mcp_mode":"off"})")) << event;
}

TEST_F(AnalyticsClientTest, MilestonesGoOncePerSessionAndImportsCarryTheirFormat) {
  auto client = Make();
  Drain(*client);
  analytics::UsageTotals counters;
  // The counters are running totals. Going from 0 to 2 edits reports the milestone, while the
  // repeated 2 and the later 3 add nothing in the same session; the second import is silent for
  // the same reason.
  counters.edits = 2;
  client->ObserveUsage(counters);
  client->ObserveUsage(counters);
  counters.edits = 3;
  counters.imports = 1;
  counters.last_format = "stl";
  client->ObserveUsage(counters);
  counters.imports = 2;
  counters.last_format = "";
  client->ObserveUsage(counters);
  client->Record(Milestone::kWelcomeOpen, "");
  const auto sent = Drain(*client);
  EXPECT_EQ(Events(sent),
            (std::vector<std::string>{"app_geometry_created!", "app_file_imported!", "app_welcome_open!"}));
  EXPECT_EQ(sent[1].second["format"], "stl");
  EXPECT_TRUE(client->HasRecorded(Milestone::kImport));
  EXPECT_FALSE(client->HasRecorded(Milestone::kPlugin));
}

TEST_F(AnalyticsClientTest, SwitchedOffNothingGoesButMilestonesAreStillStored) {
  auto client = Make();
  Drain(*client);
  client->SetUsageStatistics(false);
  client->Record(Milestone::kSave, "");
  // Long enough for several heartbeats if statistics were on.
  now += 10 * kMinute;
  EXPECT_TRUE(Drain(*client).empty());
  EXPECT_TRUE(ReadFileToString(path).ends_with("\nusage_statistics=off\nmilestones=launch,save\n"));

  client->SetUsageStatistics(true);
  const auto sent = Drain(*client);
  // Switching back on opens a new session with its own launch event, but without "!" since the
  // launch is already stored.
  EXPECT_EQ(Events(sent), (std::vector<std::string>{"sessions/start", "app_launched"}));
  client->Record(Milestone::kSave, "");  // stored while off: never a first
  EXPECT_EQ(Events(Drain(*client)), std::vector<std::string>{"app_project_saved"});

  // A later run keeps the switch.
  client->SetUsageStatistics(false);
  // The old client is destroyed before the next one loads the file, as between two real runs.
  client.reset();
  client = Make();
  EXPECT_FALSE(client->UsageStatistics());
  EXPECT_TRUE(Drain(*client).empty());
}

TEST_F(AnalyticsClientTest, HeartbeatsFollowTheMinuteAndNeverPileUp) {
  auto client = Make();
  Drain(*client);
  // At 59.9 seconds nothing is due; the next 0.1 brings the clock to exactly 60, which is enough.
  now += 59'900'000'000;
  EXPECT_TRUE(Drain(*client).empty());
  now += 100'000'000;
  const auto sent = Drain(*client);
  ASSERT_EQ(Events(sent), std::vector<std::string>{"sessions/heartbeat"});
  EXPECT_EQ(sent[0].second["elapsed_seconds"], 60.0);

  posts.hangs = true;
  client->Tick();  // the heartbeat in flight never finishes
  // Five more minutes pass while a post is stuck, yet only one heartbeat gets out.
  for (int minute = 0; minute < 5; ++minute) {
    now += kMinute;
    client->Tick();
  }
  client->Record(Milestone::kSave, "");
  // The transport must answer again before Shutdown, so the stuck post can finish and the save and
  // the stop can follow. Shutdown sends them itself, which is why Collect is used without further
  // ticks.
  posts.hangs = false;
  client->Shutdown();
  // The heartbeat that hung, then the save: the queued heartbeat made way for the stop.
  EXPECT_EQ(Events(Collect()), (std::vector<std::string>{"sessions/heartbeat", "app_project_saved!", "sessions/stop"}));
}

}  // namespace
