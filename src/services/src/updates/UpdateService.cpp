// The update check: asking the release service, comparing versions and keeping what the dialogs show.
#include "services/updates/UpdateService.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "services/SteadyClock.h"

namespace updates {
namespace {

// Runs one request at a time, polled through Update. StartCheck submits it and books the next
// check a day ahead; once Update finds the answer, HandleResult turns it into a state for a check
// the user asked for and decides whether an offer stands. A failure moves the next check to an
// hour from then. Skipped versions are saved with the settings, while a dismissed one is
// remembered only in memory.
constexpr int64_t kDayNanoseconds = 86'400'000'000'000;
constexpr int64_t kHourNanoseconds = 3'600'000'000'000;

}  // namespace

// The settings are loaded through the member path because the parameter has been moved from by
// then, so settings_path_ must be declared before settings_ in the class.
UpdateService::UpdateService(std::unique_ptr<http::Fetcher> fetcher, std::string url, Version current,
                             std::filesystem::path settings_path, Clock clock)
    : fetcher_(std::move(fetcher)),
      url_(std::move(url)),
      current_(current),
      settings_path_(std::move(settings_path)),
      settings_(LoadSettings(settings_path_)),
      clock_(std::move(clock)) {}

void UpdateService::SetAutomaticChecks(bool on) {
  if (settings_.automatic_checks == on) return;
  settings_.automatic_checks = on;
  SaveSettings(settings_path_, settings_);
}

// A request already under way is taken over, not repeated: with state_ at kChecking its answer
// counts as asked for. This works with automatic checks off too.
void UpdateService::CheckNow() {
  if (state_ == CheckState::kChecking) return;
  state_ = CheckState::kChecking;
  failure_message_.clear();
  if (!request_in_flight_) StartCheck();
}

void UpdateService::Update() {
  if (request_in_flight_) {
    for (const http::CompletedFetch& completed : fetcher_->TakeCompleted()) {
      // Once the current request's answer is handled, the rest of the batch is passed over as
      // well.
      if (!request_in_flight_ || completed.id != request_id_) continue;
      request_in_flight_ = false;
      HandleResult(completed.result);
    }
  }
  if (request_in_flight_ || !settings_.automatic_checks) return;
  // Nothing is scheduled before the first check, so the first Update with automatic checks on
  // starts one at once.
  if (check_scheduled_ && clock_() < next_check_) return;
  StartCheck();
}

double UpdateService::SecondsUntilDue() const {
  // The answer comes on the fetcher's thread and is looked for this often.
  constexpr double kAnswerCheckSeconds = 0.1;
  if (request_in_flight_) return kAnswerCheckSeconds;
  if (!settings_.automatic_checks) return std::numeric_limits<double>::infinity();
  if (!check_scheduled_) return 0.0;
  // An overdue check gives 0, never a negative wait; 1,500,000,000 ns left gives 1.5.
  return static_cast<double>(std::max<int64_t>(next_check_ - clock_(), 0)) * 1e-9;
}

void UpdateService::StartCheck() {
  check_scheduled_ = true;
  next_check_ = clock_() + kDayNanoseconds;
  http::FetchRequest request;
  request.method = "GET";
  request.url = url_;
  request.headers = {{"Accept", "application/json"}};
  request.timeout = std::chrono::milliseconds(15000);
  request.maxResponseBytes = 65536;
  request_id_ = fetcher_->Submit(std::move(request));
  request_in_flight_ = true;
}

void UpdateService::HandleResult(const http::FetchResult& result) {
  // Taken when the answer arrives and before state_ changes below: after CloseDialog has reset the
  // state, the answer counts as automatic.
  const bool asked = state_ == CheckState::kChecking;
  if (!result) return ReportFailure(asked, "Quarvel couldn't reach the update service: " + result.error());
  if (result->status == 404) return ReportFailure(asked, "There is no download for this platform yet.");
  if (result->status != 200) {
    return ReportFailure(asked, "The update service answered with status " + std::to_string(result->status) + ".");
  }
  std::expected<Release, std::string> release = ParseReleaseAnswer(result->body);
  if (!release) return ReportFailure(asked, "Quarvel couldn't read the update service's answer: " + release.error());
  latest_ = *release;
  // ParseReleaseAnswer has already refused a version that doesn't parse, so there is a value here.
  const Version version = *ParseVersion(release->version);
  const bool newer = version > current_;
  if (asked) state_ = newer ? CheckState::kAvailable : CheckState::kUpToDate;
  // An empty setting doesn't parse, so it skips nothing. Comparing parsed numbers lets a skipped
  // "1.2" match "1.2.0".
  const std::optional<Version> skipped = ParseVersion(settings_.skipped_version);
  if (!newer || (skipped && *skipped == version)) {
    offer_.reset();
    return;
  }
  // An offer already standing is refreshed by either kind of check, but only an automatic one
  // opens a new offer, and not for the version last dismissed.
  if (offer_) {
    offer_ = std::move(*release);
  } else if (!asked && settings_.automatic_checks && (!dismissed_ || *dismissed_ != version)) {
    offer_ = std::move(*release);
  }
}

void UpdateService::ReportFailure(bool asked, std::string message) {
  check_scheduled_ = true;
  next_check_ = clock_() + kHourNanoseconds;
  if (!asked) return;
  state_ = CheckState::kFailed;
  failure_message_ = std::move(message);
}

void UpdateService::DismissOffer() {
  if (!offer_) return;
  dismissed_ = ParseVersion(offer_->version);
  offer_.reset();
}

void UpdateService::SkipOfferedVersion() {
  if (!offer_) return;
  settings_.skipped_version = offer_->version;
  SaveSettings(settings_path_, settings_);
  offer_.reset();
}

void UpdateService::CloseDialog() {
  state_ = CheckState::kIdle;
  failure_message_.clear();
}

std::unique_ptr<UpdateService> MakeUpdateService(const std::filesystem::path& settings_path, std::string url,
                                                 std::string_view current_version) {
  const std::optional<Version> current = ParseVersion(current_version);
  // The result is null when the current version doesn't parse or no fetcher can be made, so
  // callers must check it.
  if (!current) return nullptr;
  std::unique_ptr<http::Fetcher> fetcher = http::MakeWorkerFetcher();
  if (!fetcher) return nullptr;
  return std::make_unique<UpdateService>(std::move(fetcher), std::move(url), *current, settings_path,
                                         services::SteadyNanoseconds);
}

}  // namespace updates
