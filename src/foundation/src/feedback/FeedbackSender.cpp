// Posting feedback reports one at a time and describing the service's answer.
#include "foundation/feedback/FeedbackSender.h"

#include <fmt/format.h>

#include <random>
#include <utility>

#include "foundation/http/CrackUrl.h"
#include "foundation/http/FeedbackRequest.h"

namespace feedback {

// Carries one report at a time over a transport and turns the result into an outcome. Send marks
// the sender busy, and Poll hands the outcome out once and frees it for the next report. A
// transport error keeps its own text, while a status is described here: 204 is success, 503 an
// error text with the number.
FeedbackOutcome DescribeFeedbackStatus(int32_t status) {
  if (status >= 200 && status <= 299) return {};
  if (status == 429) return std::unexpected(std::string("too many reports were sent recently"));
  if (status == 0) return std::unexpected(std::string("the feedback service could not be reached"));
  return std::unexpected(fmt::format("the feedback service answered {}", status));
}

std::string MakeFeedbackReportId() {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::random_device device;
  std::string id = "quarvel-";
  // The mask keeps four bits of each draw, so 0x2B picks b; 32 digits make 128 bits.
  for (int digit = 0; digit < 32; ++digit) id += kDigits[device() & 0xFu];
  return id;
}

bool IsAcceptedFeedbackUrl(std::string_view url) {
  const auto cracked = http::CrackUrl(url);
  if (!cracked) return false;
  return cracked->secure || cracked->host == "127.0.0.1" || cracked->host == "localhost";
}

FeedbackSender::FeedbackSender(std::unique_ptr<http::Transport> transport, std::string url)
    : transport_(std::move(transport)), url_(std::move(url)) {}

void FeedbackSender::Send(const FeedbackReport& report) {
  // A report given before Poll has returned the previous outcome is not queued.
  if (busy_) return;
  busy_ = true;
  transport_->Send(http::BuildFeedbackRequest(report, url_, MakeFeedbackReportId()));
}

std::optional<FeedbackOutcome> FeedbackSender::Poll() {
  if (!busy_) return std::nullopt;
  std::optional<http::PostResult> result = transport_->Poll();
  if (!result) return std::nullopt;
  busy_ = false;
  // The outer optional tells whether the transport has finished, the inner value whether it got a
  // status.
  if (!*result) return std::unexpected(std::move(result->error()));
  return DescribeFeedbackStatus(**result);
}

std::unique_ptr<FeedbackSender> MakeFeedbackSender(std::string url) {
  // A refused URL gives null, which callers must check for.
  if (!IsAcceptedFeedbackUrl(url)) return nullptr;
  return std::make_unique<FeedbackSender>(http::MakeThreadedTransport(), std::move(url));
}

}  // namespace feedback
