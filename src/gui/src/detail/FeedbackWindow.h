// The modal window "Report a Bug or Send Feedback": the screenshot taken when the user asked, marks drawn on it,
// an optional reply address and the message, the saved model file if wanted, sent through the feedback sender.
// The unsent draft, the address, the tool and the colour survive closing; the screenshot and the marks do not.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "detail/ScreenshotStrokes.h"
#include "foundation/image/ImageBitmap.h"
#include "gui/TextureUploader.h"

namespace feedback {
class FeedbackSender;
}

namespace gui::detail {

inline constexpr char kFeedbackTitle[] = "Report a Bug or Send Feedback";

class ImFeedback {
 public:
  enum class State : int32_t { kIdle = 0, kSending = 1, kSent = 2, kFailed = 3 };

  explicit ImFeedback(TextureUploader& uploader);
  ~ImFeedback();
  ImFeedback(const ImFeedback&) = delete;
  ImFeedback& operator=(const ImFeedback&) = delete;

  // Without a sender the window never opens.
  void Configure(std::unique_ptr<feedback::FeedbackSender> sender, std::string platform);
  // The address stored from an earlier report.
  void SetEmail(std::string email);
  // A sender exists, no screenshot is awaited and the window is closed.
  [[nodiscard]] bool CanOpen() const;
  // The screenshot is awaited: the host captures the next frame and hands it to Open.
  void RequestOpen();
  // Ignored while open or without a sender; a capture failure opens the window without a screenshot.
  void Open(std::expected<image::ImageBitmap, std::string> capture, std::filesystem::path model_path);
  [[nodiscard]] bool IsOpen() const { return open_; }
  // Every frame after the other windows; polls the sender also while closed.
  void Draw();
  // A changed address to remember, once.
  [[nodiscard]] std::optional<std::string> TakeChangedEmail();
  void ReleaseTextures();

  [[nodiscard]] State GetState() const { return state_; }
  [[nodiscard]] const std::string& StatusText() const { return status_; }
  [[nodiscard]] const std::vector<FeedbackStroke>& Strokes() const { return strokes_; }

 private:
  void Close();
  void Poll();
  void DrawToolbar();
  void DrawPreview();
  void DrawForm();
  void Send();
  [[nodiscard]] bool HasScreenshot() const { return !screenshot_.pixels.empty(); }

  TextureUploader& uploader_;
  std::unique_ptr<feedback::FeedbackSender> sender_;
  std::string platform_;
  bool open_requested_ = false;
  bool open_ = false;
  bool popup_pending_ = false;
  image::ImageBitmap screenshot_;
  std::string capture_error_;
  std::optional<TextureId> texture_;
  std::vector<FeedbackStroke> strokes_;
  std::optional<FeedbackStroke> stroke_in_progress_;
  StrokeKind tool_ = StrokeKind::kPen;
  uint32_t color_index_ = 0;
  std::string message_;
  std::string email_;
  std::string remembered_email_;
  std::string sent_email_;
  std::optional<std::string> changed_email_;
  bool include_screenshot_ = true;
  std::filesystem::path model_path_;
  bool attach_model_ = false;
  State state_ = State::kIdle;
  std::string status_;
  double close_time_ = 0.0;
  float reserved_height_ = 200.0f;
};

}  // namespace gui::detail
