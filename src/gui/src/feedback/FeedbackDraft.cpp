// Turning the feedback form into the report to send: checks, the marked screenshot and the model file.
#include "detail/FeedbackDraft.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "application/presentation/PresentationText.h"
#include "foundation/text/Utf8.h"

namespace gui::detail {
namespace {

constexpr const char* kModelUnreadable = "Could not read the model file. Leave it out to send the rest.";

std::expected<std::vector<uint8_t>, std::string> ReadModelFile(const std::filesystem::path& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::unexpected(kModelUnreadable);
  if (size > kFeedbackModelLimit) {
    return std::unexpected("The model file is larger than 50 MB. Leave it out to send the rest.");
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return std::unexpected(kModelUnreadable);
  }
  return bytes;
}

}  // namespace

size_t FeedbackMessageLength(std::string_view message) {
  return CountUtf8CodePoints(TrimUtf8WhiteSpace(message));
}

std::expected<feedback::FeedbackReport, std::string> BuildFeedbackReport(const FeedbackDraft& draft) {
  feedback::FeedbackReport report{.message = TrimUtf8WhiteSpace(draft.message),
                                  .email = TrimUtf8WhiteSpace(draft.email),
                                  .platform = std::string(draft.platform),
                                  .width = draft.screenshot.width,
                                  .height = draft.screenshot.height};
  if (CountUtf8CodePoints(report.message) > kFeedbackMessageLimit) {
    return std::unexpected("The description is too long. Shorten it to send it.");
  }
  if (!report.email.empty() &&
      (report.email.find('@') == std::string::npos || CountUtf8CodePoints(report.email) >= kFeedbackEmailLimit)) {
    return std::unexpected("Enter a valid email address, or leave it empty.");
  }
  if (draft.include_screenshot && !draft.screenshot.pixels.empty()) {
    // The window keeps its own image unpainted: the marks stay overlays that Undo can take back.
    image::ImageBitmap marked = draft.screenshot;
    PaintStrokes(marked, draft.strokes);
    auto png = EncodeScreenshotPng(marked);
    if (!png) return std::unexpected(std::move(png.error()));
    if (png->size() > kFeedbackScreenshotLimit) {
      return std::unexpected("The screenshot is too large to send. Leave it out to send the text only.");
    }
    report.screenshot = std::move(*png);
  }
  if (draft.attach_model && !draft.model_path.empty()) {
    auto model = ReadModelFile(draft.model_path);
    if (!model) return std::unexpected(std::move(model.error()));
    report.model = std::move(*model);
    report.model_file_name = application::FileNameUtf8(draft.model_path);
  }
  return report;
}

}  // namespace gui::detail
