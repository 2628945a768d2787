// Posting feedback reports to the feedback service, one at a time, and turning the answer into success or a short
// message for the feedback window.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/feedback/FeedbackReport.h"
#include "foundation/http/Transport.h"

namespace feedback {

// Success, or a lower-case phrase without a final full stop that the feedback window places in its own sentence.
using FeedbackOutcome = std::expected<void, std::string>;

[[nodiscard]] FeedbackOutcome DescribeFeedbackStatus(int32_t status);

// "quarvel-" followed by 32 lower-case hexadecimal digits, each from a draw of the system's random device; it is also
// the multipart boundary of the post.
[[nodiscard]] std::string MakeFeedbackReportId();

// Reports carry a screenshot and the model: they go only over https, or over plain http to this machine
// (127.0.0.1 or localhost), which tests use.
[[nodiscard]] bool IsAcceptedFeedbackUrl(std::string_view url);

class FeedbackSender {
 public:
  FeedbackSender(std::unique_ptr<http::Transport> transport, std::string url);

  // Posts the report; ignored while an earlier report is on its way.
  void Send(const FeedbackReport& report);
  // Once per report, the outcome when it has come; nothing while idle or while the post runs.
  [[nodiscard]] std::optional<FeedbackOutcome> Poll();
  [[nodiscard]] bool IsBusy() const { return busy_; }
  [[nodiscard]] const std::string& Url() const { return url_; }

 private:
  std::unique_ptr<http::Transport> transport_;
  std::string url_;
  bool busy_ = false;
};

// A sender over a threaded transport of its own, or none when the address is refused.
[[nodiscard]] std::unique_ptr<FeedbackSender> MakeFeedbackSender(std::string url);

}  // namespace feedback
