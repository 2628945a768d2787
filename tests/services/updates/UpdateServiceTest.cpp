// The update check over a fake fetcher and clock: versions, answers, the settings file and when offers show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/WholeFile.h"
#include "services/updates/UpdateService.h"

namespace {

namespace fs = std::filesystem;
using updates::CheckState;
using updates::ParseVersion;
using updates::Release;
using updates::UpdateService;
using updates::UpdateSettings;
using updates::Version;

// In nanoseconds, the unit of the fixture's clock: 3600 s times 10^9.
constexpr int64_t kHour = 3'600'000'000'000;

TEST(UpdateVersionTest, ParsesTwoOrThreeShortNumbersOnly) {
  // A missing third number counts as 0. Each number may have up to six digits, leading zeros
  // included: 000001 and 999999 pass, 1234567 does not. Signs, spaces and suffixes make the whole
  // text invalid rather than being skipped.
  const std::vector<std::pair<std::string, std::optional<Version>>> cases = {
      {"0.28", Version{0, 28, 0}},
      {"0.28.0", Version{0, 28, 0}},
      {"1.2.3", Version{1, 2, 3}},
      {"007.000001.9", Version{7, 1, 9}},
      {"999999.0", Version{999999, 0, 0}},
      {"1", std::nullopt},
      {"1..2", std::nullopt},
      {".1.2", std::nullopt},
      {"1.2.", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1234567.0", std::nullopt},
      {"v1.2", std::nullopt},
      {"1.2-beta", std::nullopt},
      {"+1.2", std::nullopt},
      {" 1.2", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseVersion(text), expected) << text;
  // Parts compare as numbers, so 0.3 is older than 0.28 because 3 is less than 28; comparing as
  // text or as decimals would turn that round.
  EXPECT_LT(*ParseVersion("0.3"), *ParseVersion("0.28"));
  // 0.28 stands for 0.28.0, which puts it before 0.28.1.
  EXPECT_LT(*ParseVersion("0.28"), *ParseVersion("0.28.1"));
}

std::vector<uint8_t> Bytes(std::string_view text) {
  // Iterators can't convert to bytes, so the braces select the vector's range constructor and copy
  // the characters one by one.
  return {text.begin(), text.end()};
}

TEST(UpdateAnswerTest, ReadsTheReleaseAndRefusesWhatItCannotUse) {
  const std::string unreadable = "the update service sent an answer Quarvel can't read";
  const std::string unknown = "the update service sent an unknown version number";
  const std::string no_link = "the update service sent no download link";
  const std::vector<std::pair<std::string, std::expected<Release, std::string>>> cases = {
      {R"({"version":"0.29","download_url":"https://x/q.deb","notes_url":"https://x/n","extra":1})",
       Release{"0.29", "https://x/q.deb", "https://x/n"}},
      {R"({"version":"0.29","download_url":"https://x/q.deb","notes_url":"ftp://x/n"})",
       Release{"0.29", "https://x/q.deb", ""}},
      // Plain http can be tampered with on the way: no download link, and the notes link is dropped.
      {R"({"version":"0.29","download_url":"https://x/q.deb","notes_url":"http://x/n"})",
       Release{"0.29", "https://x/q.deb", ""}},
      {R"({"version":"0.29","download_url":"http://x/q.deb"})", std::unexpected(no_link)},
      {R"({"version":"0.29","download_url":"ftp://x/q.deb"})", std::unexpected(no_link)},
      {R"({"version":"0.29"})", std::unexpected(no_link)},
      // A link the browser opener would refuse is no link: the Download button would silently do nothing.
      {R"({"version":"0.29","download_url":"https://"})", std::unexpected(no_link)},
      {R"({"version":"0.29","download_url":"https://x/q 1.deb"})", std::unexpected(no_link)},
      {R"({"version":"0.29","download_url":"https://x/q\u007f.deb"})", std::unexpected(no_link)},
      {R"({"version":"0.29","download_url":"https://x/q.deb\n"})", std::unexpected(no_link)},
      {R"({"version":"0.29","download_url":"https://x/q.deb","notes_url":"https://x/n\u0000"})",
       Release{"0.29", "https://x/q.deb", ""}},
      {R"({"version":"v0.29","download_url":"https://x"})", std::unexpected(unknown)},
      {R"({"version":"0.29-beta","download_url":"https://x"})", std::unexpected(unknown)},
      {R"({"version":0.29,"download_url":"https://x"})", std::unexpected(unknown)},
      {R"(["0.29"])", std::unexpected(unreadable)},
      {"{", std::unexpected(unreadable)},
      {"", std::unexpected(unreadable)},
  };
  for (const auto& [body, expected] : cases) EXPECT_EQ(updates::ParseReleaseAnswer(Bytes(body)), expected) << body;
}

TEST(UpdateSettingsTest, ReadsLineByLineAndWritesOnlyWhatIsSet) {
  // Lines that make no sense are ignored and leave the value as it was, so "no" doesn't switch
  // checks off. When a key is repeated the last usable line wins: off then on gives on, 0.29 then
  // 0.31 gives 0.31. Windows line ends and a last line without a newline are accepted.
  const std::vector<std::pair<std::string, UpdateSettings>> cases = {
      {"", UpdateSettings{}},
      {"automatic_checks=off\n", UpdateSettings{false, ""}},
      {"automatic_checks=no\r\nskipped_version=0.29\r\n", UpdateSettings{true, "0.29"}},
      {"skipped_version=soon\nautomatic_checks\n\n", UpdateSettings{true, ""}},
      {"automatic_checks=off\nautomatic_checks=on\nother=1\nskipped_version=0.30=1", UpdateSettings{true, ""}},
      {"skipped_version=0.29\nskipped_version=0.31", UpdateSettings{true, "0.31"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(updates::ParseSettings(text), expected) << text;
  EXPECT_EQ(updates::FormatSettings({true, ""}), "automatic_checks=on\n");
  // The skipped version gets a line only when there is one; the switch is written in both cases.
  EXPECT_EQ(updates::FormatSettings({false, "0.29"}), "automatic_checks=off\nskipped_version=0.29\n");
}

// Sends nothing: it records requests and hands back the answers a test has queued, so checks run
// without a network or a second thread.
class FakeFetcher : public http::Fetcher {
 public:
  // Kept apart from the fetcher because the service owns that through a unique_ptr. The test holds
  // this part and can read requests and queue answers, also across several services. It must
  // outlive the fetchers that refer to it.
  struct Shared {
    std::vector<http::FetchRequest> submitted;
    std::vector<http::CompletedFetch> completed;
  };
  explicit FakeFetcher(Shared& shared) : shared_(shared) {}
  uint64_t Submit(http::FetchRequest request) override {
    shared_.submitted.push_back(std::move(request));
    // The id is the number of requests so far, so the first gets 1. Answer relies on this to
    // address the latest request.
    return shared_.submitted.size();
  }
  void Cancel(uint64_t) override {}
  // Takes the list and leaves an empty one behind, so an answer is delivered only once.
  std::vector<http::CompletedFetch> TakeCompleted() override { return std::exchange(shared_.completed, {}); }

 private:
  Shared& shared_;
};

class UpdateServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_path = fs::temp_directory_path() / ("quarvel-updates-test-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A settings file left by an earlier run with the same process id would change the defaults
    // the tests start from.
    fs::remove(settings_path);
  }
  void TearDown() override { fs::remove(settings_path); }

  std::unique_ptr<UpdateService> Make() {
    // Calling Make again in a test acts as the next run of the program: the new service shares
    // only the settings file, the clock and the fake's lists with the one before. The clock is
    // read through this fixture, so the service must not outlive it.
    return std::make_unique<UpdateService>(std::make_unique<FakeFetcher>(fetches), "https://updates.test/latest/linux",
                                           Version{0, 28, 0}, settings_path, [this] { return now; });
  }
  // Answers the last request with a release of this version.
  void Answer(const std::string& version, int32_t status = 200) {
    const std::string body = R"({"version":")" + version + R"(","download_url":"https://x/q.deb"})";
    // The id matches the last one Submit gave out, so a request must have been made first. The
    // service sees the answer at its next Update.
    fetches.completed.push_back({fetches.submitted.size(), http::FetchResponse{status, {}, Bytes(body)}});
  }
  // Turns the offer into a plain version, so a test can compare it with a version or with nullopt
  // in one expectation.
  std::optional<std::string> Offered(UpdateService& service) {
    if (!service.Offer()) return std::nullopt;
    return service.Offer()->version;
  }

  FakeFetcher::Shared fetches;
  fs::path settings_path;
  // Starting at 0 also checks that the service doesn't take a clock of zero for a check that has
  // just been made.
  int64_t now = 0;
};

TEST_F(UpdateServiceTest, AutomaticChecksRunAtStartThenDailyAndHourlyAfterAFailure) {
  auto service = Make();
  service->Update();
  ASSERT_EQ(fetches.submitted.size(), 1u);
  // Refers into the vector, so it may be used only until the next request, which can move the
  // elements.
  const http::FetchRequest& request = fetches.submitted[0];
  EXPECT_EQ(request.url, "https://updates.test/latest/linux");
  EXPECT_EQ(request.headers, (http::HeaderList{{"Accept", "application/json"}}));
  EXPECT_EQ(request.timeout, std::chrono::milliseconds(15000));
  EXPECT_EQ(request.maxResponseBytes, 65536u);
  service->Update();
  EXPECT_EQ(fetches.submitted.size(), 1u);  // one in flight at a time

  Answer("0.28");
  service->Update();
  // After 23 hours nothing is due; the further hour below completes the day since the last
  // successful check and brings the second request.
  now += 23 * kHour;
  service->Update();
  EXPECT_EQ(fetches.submitted.size(), 1u);
  now += kHour;
  service->Update();
  EXPECT_EQ(fetches.submitted.size(), 2u);

  // Id 2 belongs to the second request. The failure shortens the wait from a day to an hour.
  fetches.completed.push_back({2, std::unexpected(std::string("could not connect"))});
  service->Update();
  EXPECT_EQ(service->State(), CheckState::kIdle);  // an automatic failure shows nothing
  // One nanosecond short of the hour, so the wait is checked to the exact step.
  now += kHour - 1;
  service->Update();
  EXPECT_EQ(fetches.submitted.size(), 2u);
  now += 1;
  service->Update();
  EXPECT_EQ(fetches.submitted.size(), 3u);
}

TEST_F(UpdateServiceTest, OffersFollowDismissalsAndSkips) {
  auto service = Make();
  service->Update();
  Answer("0.29");
  service->Update();
  EXPECT_EQ(Offered(*service), "0.29");
  // Hides the offer for the rest of this run; nothing is skipped for later ones.
  service->DismissOffer();
  EXPECT_EQ(Offered(*service), std::nullopt);

  now += 24 * kHour;
  service->Update();
  Answer("0.29");
  service->Update();
  EXPECT_EQ(Offered(*service), std::nullopt);  // dismissed in this run

  now += 24 * kHour;
  service->Update();
  // The dismissal applied to 0.29 only, so a newer version is offered again.
  Answer("0.30");
  service->Update();
  EXPECT_EQ(Offered(*service), "0.30");
  service->SkipOfferedVersion();
  // The skip is saved at once, which is what lets the service made next know of it.
  EXPECT_EQ(ReadFileToString(settings_path), "automatic_checks=on\nskipped_version=0.30\n");

  // A later run never offers the skipped version, but a check the user asks for still shows it.
  service = Make();
  service->Update();
  Answer("0.30");
  service->Update();
  EXPECT_EQ(Offered(*service), std::nullopt);
  service->CheckNow();
  Answer("0.30");
  service->Update();
  // The result of an asked check is read through State and LatestRelease, the panel through Offer.
  // A skipped version blocks only the second, so both are checked here.
  EXPECT_EQ(service->State(), CheckState::kAvailable);
  EXPECT_EQ(service->LatestRelease()->version, "0.30");
  EXPECT_EQ(Offered(*service), std::nullopt);
}

TEST_F(UpdateServiceTest, AskedChecksShowTheirOutcome) {
  // The running version is 0.28.0: the same version and the older 0.3 are up to date, 0.28.1 is
  // new. For 500 and 404 the body names a newer release, yet the status alone decides.
  const std::vector<std::tuple<std::string, int32_t, CheckState, std::string>> cases = {
      {"0.28.0", 200, CheckState::kUpToDate, ""},
      {"0.3", 200, CheckState::kUpToDate, ""},
      {"0.28.1", 200, CheckState::kAvailable, ""},
      {"0.29", 500, CheckState::kFailed, "The update service answered with status 500."},
      {"0.29", 404, CheckState::kFailed, "There is no download for this platform yet."},
      {"x", 200, CheckState::kFailed,
       "Quarvel couldn't read the update service's answer: the update service sent an unknown version number"},
  };
  for (const auto& [version, status, state, message] : cases) {
    // Empties the lists in place, so ids start again at 1 for the new service.
    fetches = {};
    auto service = Make();
    // Otherwise Update could start a check of its own, and the outcome would no longer come from
    // the asked one alone.
    service->SetAutomaticChecks(false);
    service->CheckNow();
    // The state changes within CheckNow, before any Update.
    EXPECT_EQ(service->State(), CheckState::kChecking);
    Answer(version, status);
    service->Update();
    EXPECT_EQ(service->State(), state) << version << " " << status;
    EXPECT_EQ(service->FailureMessage(), message);
    EXPECT_EQ(Offered(*service), std::nullopt);  // an asked check never raises the panel
    // Closing clears both the state and the message, so an old failure can't appear in the next
    // dialog.
    service->CloseDialog();
    EXPECT_EQ(service->State(), CheckState::kIdle);
    EXPECT_EQ(service->FailureMessage(), "");
  }
  fetches = {};
  auto service = Make();
  service->CheckNow();
  // The lists were emptied just above, so the asked check has id 1. No answer arrived at all here,
  // and the fetcher's own reason ends up in the message.
  fetches.completed.push_back({1, std::unexpected(std::string("timed out"))});
  service->Update();
  EXPECT_EQ(service->FailureMessage(), "Quarvel couldn't reach the update service: timed out");
}

TEST_F(UpdateServiceTest, WithoutAutomaticChecksOnlyTheUserStartsOneAndARunningOneServesIt) {
  auto service = Make();
  service->SetAutomaticChecks(false);
  // The switch is written to the file as soon as it changes, without waiting for an Update.
  EXPECT_EQ(ReadFileToString(settings_path), "automatic_checks=off\n");
  for (int frame = 0; frame < 3; ++frame) service->Update();
  EXPECT_TRUE(fetches.submitted.empty());

  service->SetAutomaticChecks(true);
  // Nothing has been checked in this run yet, so a check is due as soon as they are switched on.
  service->Update();
  ASSERT_EQ(fetches.submitted.size(), 1u);
  // The automatic check is still in flight. Asking, even twice, sends nothing more but turns it
  // into an asked one, so its answer sets the state below.
  service->CheckNow();
  service->CheckNow();
  EXPECT_EQ(fetches.submitted.size(), 1u);
  Answer("0.29");
  service->Update();
  EXPECT_EQ(service->State(), CheckState::kAvailable);
}

}  // namespace
