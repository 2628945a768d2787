// Turning the feedback window's form into the report the sender posts: the checks on message and e-mail, the
// screenshot with its marks painted in, and the saved model file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "detail/ScreenshotStrokes.h"
#include "foundation/feedback/FeedbackReport.h"
#include "foundation/image/ImageBitmap.h"

namespace gui::detail {

inline constexpr size_t kFeedbackMessageLimit = 5000;
// The counter shows above this many code points.
inline constexpr size_t kFeedbackCounterFrom = 4500;
inline constexpr size_t kFeedbackEmailLimit = 255;
inline constexpr uintmax_t kFeedbackScreenshotLimit = 10'485'760;
inline constexpr uintmax_t kFeedbackModelLimit = 52'428'800;

struct FeedbackDraft {
  std::string_view message;
  std::string_view email;
  std::string_view platform;
  // Without pixels the report still carries its size (0 and 0 without a screenshot).
  const image::ImageBitmap& screenshot;
  std::span<const FeedbackStroke> strokes;
  bool include_screenshot = true;
  // Empty for a model never saved.
  std::filesystem::path model_path;
  bool attach_model = false;
};

// The code points of the message once trimmed, as the counter and the Send button count them.
[[nodiscard]] size_t FeedbackMessageLength(std::string_view message);

// The report, or the sentence the window shows when something keeps it from being sent.
[[nodiscard]] std::expected<feedback::FeedbackReport, std::string> BuildFeedbackReport(const FeedbackDraft& draft);

}  // namespace gui::detail
