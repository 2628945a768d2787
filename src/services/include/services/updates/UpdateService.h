// Asks the release service which version is the latest for this platform, compares it with the running one, and
// keeps what the update dialogs show: a check the user asked for, the latest release, and an offer raised by an
// automatic check. The user's two choices live in "updates.txt" in the data folder.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/http/Fetcher.h"

namespace updates {

struct Version {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t patch = 0;
  friend auto operator<=>(const Version&, const Version&) = default;
};

// Two or three full-stop separated parts of 1 to 6 digits each; a missing third part is 0.
std::optional<Version> ParseVersion(std::string_view text);

struct Release {
  std::string version;       // as the service sent it; always parses
  std::string download_url;  // https only
  std::string notes_url;     // https, or empty
  friend bool operator==(const Release&, const Release&) = default;
};

// The release of one answer, or why it cannot be used. Links must be https: a download fetched over plain http
// could be swapped on the way.
std::expected<Release, std::string> ParseReleaseAnswer(std::span<const uint8_t> body);

struct UpdateSettings {
  bool automatic_checks = true;
  std::string skipped_version;  // a version text, or empty
  friend bool operator==(const UpdateSettings&, const UpdateSettings&) = default;
};

UpdateSettings ParseSettings(std::string_view text);
std::string FormatSettings(const UpdateSettings& settings);
// A missing or unreadable file gives the defaults.
UpdateSettings LoadSettings(const std::filesystem::path& path);
// Failures are ignored: the choice holds for this run.
void SaveSettings(const std::filesystem::path& path, const UpdateSettings& settings);

enum class CheckState : int32_t { kIdle = 0, kChecking = 1, kUpToDate = 2, kAvailable = 3, kFailed = 4 };

class UpdateService {
 public:
  using Clock = std::function<int64_t()>;  // monotonic, nanoseconds

  UpdateService(std::unique_ptr<http::Fetcher> fetcher, std::string url, Version current,
                std::filesystem::path settings_path, Clock clock);

  [[nodiscard]] bool AutomaticChecks() const { return settings_.automatic_checks; }
  void SetAutomaticChecks(bool on);
  // A check the user asked for; one already in flight serves it.
  void CheckNow();
  // Once per frame: collects the answer and starts automatic checks when due.
  void Update();
  // Seconds until Update has work without any input: an answer to collect or an automatic check due; infinity when
  // nothing waits.
  [[nodiscard]] double SecondsUntilDue() const;
  [[nodiscard]] const std::optional<Release>& Offer() const { return offer_; }
  // "Not now": the same version is not offered again in this run.
  void DismissOffer();
  // "Skip this version": not offered again in any run.
  void SkipOfferedVersion();
  [[nodiscard]] CheckState State() const { return state_; }
  [[nodiscard]] const std::string& FailureMessage() const { return failure_message_; }
  [[nodiscard]] const std::optional<Release>& LatestRelease() const { return latest_; }
  void CloseDialog();

 private:
  void StartCheck();
  void HandleResult(const http::FetchResult& result);
  void ReportFailure(bool asked, std::string message);

  std::unique_ptr<http::Fetcher> fetcher_;
  std::string url_;
  Version current_;
  std::filesystem::path settings_path_;
  UpdateSettings settings_;
  Clock clock_;
  uint64_t request_id_ = 0;
  bool request_in_flight_ = false;
  bool check_scheduled_ = false;
  int64_t next_check_ = 0;
  CheckState state_ = CheckState::kIdle;
  std::string failure_message_;
  std::optional<Release> latest_;
  std::optional<Release> offer_;
  std::optional<Version> dismissed_;
};

// None when the version text does not parse or no fetcher can be made.
std::unique_ptr<UpdateService> MakeUpdateService(const std::filesystem::path& settings_path, std::string url,
                                                 std::string_view current_version);

}  // namespace updates
