// The feedback window: screenshot with marks, reply address, message and model file, sent by the sender.
#include "detail/FeedbackWindow.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

#include "application/presentation/PresentationText.h"
#include "detail/FeedbackDraft.h"
#include "foundation/feedback/FeedbackSender.h"
#include "gui/ModalDialog.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

constexpr double kCloseAfterSendSeconds = 1.2;
constexpr float kToolGap = 4.0f;
constexpr float kGroupGap = 16.0f;
// The pen, arrow and box are drawn this wide on the preview, whatever its zoom.
constexpr float kPenWidth = 4.0f;
// The window reads at a larger size than the panels, under a heading in the 24-pixel bold face.
constexpr float kWindowFontSize = 16.0f;
constexpr float kHeadingFontSize = 24.0f;

ImTextureID AsImTexture(TextureId texture) {
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture));
}

ImVec4 Packed(uint32_t color) {
  return ImGui::ColorConvertU32ToFloat4(color);
}

void WrappedText(std::string_view text, theme::Role role) {
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(role));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

}  // namespace

ImFeedback::ImFeedback(TextureUploader& uploader) : uploader_(uploader) {}

ImFeedback::~ImFeedback() = default;

void ImFeedback::Configure(std::unique_ptr<feedback::FeedbackSender> sender, std::string platform) {
  sender_ = std::move(sender);
  platform_ = std::move(platform);
}

void ImFeedback::SetEmail(std::string email) {
  email_ = email;
  remembered_email_ = std::move(email);
}

bool ImFeedback::CanOpen() const {
  return sender_ != nullptr && !open_requested_ && !open_;
}

void ImFeedback::RequestOpen() {
  open_requested_ = true;
}

void ImFeedback::Open(std::expected<image::ImageBitmap, std::string> capture, std::filesystem::path model_path) {
  open_requested_ = false;
  if (sender_ == nullptr || open_) return;
  ReleaseTextures();
  strokes_.clear();
  stroke_in_progress_.reset();
  screenshot_ = {};
  capture_error_.clear();
  if (capture) {
    screenshot_ = std::move(*capture);
  } else {
    capture_error_ = std::move(capture.error());
  }
  const bool consistent =
      screenshot_.width > 0 && screenshot_.height > 0 &&
      screenshot_.pixels.size() == static_cast<size_t>(screenshot_.width) * static_cast<size_t>(screenshot_.height) * 4;
  if (!consistent) screenshot_.pixels.clear();
  if (HasScreenshot()) texture_ = uploader_.Upload(screenshot_);
  include_screenshot_ = HasScreenshot();
  model_path_ = std::move(model_path);
  attach_model_ = false;
  state_ = State::kIdle;
  status_.clear();
  open_ = true;
  popup_pending_ = true;
}

std::optional<std::string> ImFeedback::TakeChangedEmail() {
  return std::exchange(changed_email_, std::nullopt);
}

void ImFeedback::ReleaseTextures() {
  if (texture_) uploader_.Release(*std::exchange(texture_, std::nullopt));
}

void ImFeedback::Close() {
  open_ = false;
  screenshot_ = {};
  model_path_.clear();
  strokes_.clear();
  stroke_in_progress_.reset();
  ReleaseTextures();
}

void ImFeedback::Poll() {
  if (sender_ == nullptr || state_ != State::kSending) return;
  const std::optional<feedback::FeedbackOutcome> outcome = sender_->Poll();
  if (!outcome) return;
  if (!*outcome) {
    state_ = State::kFailed;
    status_ = "Sending failed: " + outcome->error() + ". Try again in a moment.";
    return;
  }
  state_ = State::kSent;
  status_ = "Thank you! Your feedback was sent.";
  message_.clear();
  close_time_ = ImGui::GetTime() + kCloseAfterSendSeconds;
  if (remembered_email_ != sent_email_) {
    remembered_email_ = sent_email_;
    changed_email_ = sent_email_;
  }
}

void ImFeedback::Draw() {
  Poll();
  if (!open_) return;
  if (std::exchange(popup_pending_, false)) ImGui::OpenPopup(kFeedbackTitle);
  ImGui::PushFont(theme::Font(theme::FontFace::kRegular, kWindowFontSize));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {20, 18});
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {10, 7});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {10, 10});
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const bool sending = state_ == State::kSending;
  {
    ModalDialog dialog(kFeedbackTitle,
                       {.windowFlags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings,
                        .center = ImVec2{display.x * 0.5f, display.y * 0.5f},
                        .size = ImVec2{std::min(1280.0f, 0.97f * display.x), std::min(860.0f, 0.94f * display.y)},
                        .closable = !sending,
                        .keysWaitForIdle = true});
    if (!dialog.IsOpen()) {
      Close();
    } else {
      DrawToolbar();
      ImGui::Separator();
      const ImVec2 available = ImGui::GetContentRegionAvail();
      const float spacing = ImGui::GetStyle().ItemSpacing.x;
      const float left = std::max(available.x - std::min(0.42f * available.x, theme::Scaled(360.0f)) - spacing, 1.0f);
      ImGui::BeginChild("##screenshot", {left, available.y}, false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
      DrawPreview();
      ImGui::EndChild();
      ImGui::SameLine();
      ImGui::BeginChild("##details", {0, available.y});
      DrawForm();
      ImGui::EndChild();
      const DialogChoice choice = dialog.Keys(
          {.accept = "Send", .acceptEnabled = false, .cancel = "Cancel", .cancelEnabled = state_ != State::kSending});
      const bool done = state_ == State::kSent && ImGui::GetTime() >= close_time_;
      if ((dialog.CloseRequested() && state_ != State::kSending) || choice.cancel || done || !open_) {
        dialog.Close();
        Close();
      }
    }
  }
  ImGui::PopStyleVar(3);
  ImGui::PopFont();
}

void ImFeedback::DrawToolbar() {
  BeginDisabledIf(state_ == State::kSending || !HasScreenshot());
  for (size_t index = 0; index < kStrokeTools.size(); ++index) {
    const StrokeTool& tool = kStrokeTools[index];
    if (index > 0) ImGui::SameLine(0.0f, theme::Scaled(kToolGap));
    const bool current = tool.kind == tool_;
    if (current) {
      ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kSelected));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, theme::GetColorVec4(theme::Role::kSelectedActive));
      ImGui::PushStyleColor(ImGuiCol_ButtonActive, theme::GetColorVec4(theme::Role::kControlPressed));
      ImGui::PushStyleColor(ImGuiCol_Border, theme::GetColorVec4(theme::Role::kTextMuted));
    }
    if (ImGui::Button(std::string(tool.label).c_str())) tool_ = tool.kind;
    if (current) ImGui::PopStyleColor(4);
  }
  const float side = ImGui::GetFrameHeight();
  for (size_t index = 0; index < kStrokeColors.size(); ++index) {
    ImGui::SameLine(0.0f, theme::Scaled(index == 0 ? kGroupGap : kToolGap));
    const std::string label(kStrokeColors[index].label);
    if (ImGui::ColorButton(label.c_str(), Packed(kStrokeColors[index].packed),
                           ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoTooltip, {side, side})) {
      color_index_ = static_cast<uint32_t>(index);
    }
    if (index == color_index_) {
      ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                          theme::GetColorU32(theme::Role::kText), theme::Scaled(3.0f), 0,
                                          theme::Scaled(2.0f));
    }
  }
  ImGui::SameLine(0.0f, theme::Scaled(kGroupGap));
  BeginDisabledIf(strokes_.empty());
  if (ImGui::Button("Undo")) strokes_.pop_back();
  ImGui::SameLine(0.0f, theme::Scaled(kToolGap));
  if (ImGui::Button("Clear")) strokes_.clear();
  EndDisabledIf();
  EndDisabledIf();
  const ImGuiIO& io = ImGui::GetIO();
  if (!ImGui::IsAnyItemActive() && io.KeyCtrl && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Z), false) &&
      !strokes_.empty()) {
    strokes_.pop_back();
  }
  WrappedText("Draw on the screenshot to point out the problem.", theme::Role::kTextMuted);
}

void ImFeedback::DrawPreview() {
  if (!HasScreenshot() || !texture_) {
    const std::string separator = capture_error_.empty() ? "" : ": ";
    WrappedText("No screenshot is available" + separator + capture_error_ + ".", theme::Role::kText);
    return;
  }
  const ImVec2 available = ImGui::GetContentRegionAvail();
  const float width = static_cast<float>(screenshot_.width);
  const float height = static_cast<float>(screenshot_.height);
  const float scale = std::min({available.x / width, available.y / height, 1.0f});
  const ImVec2 size{width * scale, height * scale};
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const ImVec2 origin{cursor.x + (available.x - size.x) * 0.5f, cursor.y + (available.y - size.y) * 0.5f};
  ImGui::SetCursorScreenPos(origin);
  ImGui::InvisibleButton("##canvas", {std::max(size.x, 1.0f), std::max(size.y, 1.0f)});
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const cgmath::Point2<float> at{(pointer.x - origin.x) / scale, (pointer.y - origin.y) / scale};
  const bool active = ImGui::IsItemActive();
  if (state_ != State::kSending && ImGui::IsItemActivated()) {
    stroke_in_progress_ = FeedbackStroke{.kind = tool_,
                                         .color = kStrokeColors[color_index_].packed,
                                         .width = theme::Scaled(kPenWidth) / scale,
                                         .points = {at}};
  }
  if (stroke_in_progress_ && active) {
    std::vector<cgmath::Point2<float>>& points = stroke_in_progress_->points;
    if (stroke_in_progress_->kind == StrokeKind::kPen) {
      if (std::abs(at.x - points.back().x) + std::abs(at.y - points.back().y) >= 1.0f / scale) points.push_back(at);
    } else if (points.size() == 1) {
      points.push_back(at);
    } else {
      points.back() = at;
    }
  }
  if (stroke_in_progress_ && !active) {
    // A click leaves a dot with the pen but no arrow or box.
    if (stroke_in_progress_->kind == StrokeKind::kPen || stroke_in_progress_->points.size() > 1) {
      strokes_.push_back(std::move(*stroke_in_progress_));
    }
    stroke_in_progress_.reset();
  }

  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const ImVec2 end{origin.x + size.x, origin.y + size.y};
  draw_list.AddImage(AsImTexture(*texture_), origin, end, {0, 0}, {1, 1}, IM_COL32_WHITE);
  draw_list.AddRect(origin, end, theme::GetColorU32(theme::Role::kBorderQuiet), 0.0f, 0, 1.0f);
  draw_list.PushClipRect(origin, end, true);
  const auto draw_stroke = [&](const FeedbackStroke& stroke) {
    const float thickness = stroke.width * scale;
    for (const auto& [a, b] : StrokeSegments(stroke)) {
      const ImVec2 from{origin.x + a.x * scale, origin.y + a.y * scale};
      const ImVec2 to{origin.x + b.x * scale, origin.y + b.y * scale};
      draw_list.AddLine(from, to, stroke.color, thickness);
      draw_list.AddCircleFilled(from, thickness / 2.0f, stroke.color);
      draw_list.AddCircleFilled(to, thickness / 2.0f, stroke.color);
    }
  };
  for (const FeedbackStroke& stroke : strokes_) draw_stroke(stroke);
  if (stroke_in_progress_) draw_stroke(*stroke_in_progress_);
  draw_list.PopClipRect();
}

void ImFeedback::DrawForm() {
  const bool sending = state_ == State::kSending;
  BeginDisabledIf(sending);
  ImGui::PushFont(theme::Font(theme::FontFace::kBold, kHeadingFontSize));
  ImGui::TextUnformatted("Your report");
  ImGui::PopFont();
  ImGui::Spacing();
  WrappedText("Your email, so we can reply (optional)", theme::Role::kText);
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputTextWithHint("##email", "name@example.com", &email_);
  WrappedText("What happened, or what would you like to see?", theme::Role::kText);
  const float message_height =
      std::max(ImGui::GetContentRegionAvail().y - reserved_height_, 5.0f * ImGui::GetFontSize());
  ImGui::InputTextMultiline("##message", &message_, {-FLT_MIN, message_height});
  const float after_message = ImGui::GetCursorPosY();
  const size_t length = FeedbackMessageLength(message_);
  if (length > kFeedbackCounterFrom && length <= kFeedbackMessageLimit) {
    WrappedText(std::to_string(length) + " / " + std::to_string(kFeedbackMessageLimit) + " characters",
                theme::Role::kTextMuted);
  } else if (length > kFeedbackMessageLimit) {
    WrappedText(std::to_string(length) + " / " + std::to_string(kFeedbackMessageLimit) +
                    " characters. Shorten the description to send it.",
                theme::Role::kError);
  }
  BeginDisabledIf(!HasScreenshot());
  ImGui::Checkbox("Include screenshot", &include_screenshot_);
  EndDisabledIf();
  const std::string attach_label = model_path_.empty()
                                       ? std::string("Attach model file")
                                       : "Attach model file (" + application::FileNameUtf8(model_path_) + ")";
  BeginDisabledIf(model_path_.empty());
  ImGui::Checkbox(attach_label.c_str(), &attach_model_);
  EndDisabledIf();
  const char* model_note = model_path_.empty() ? "No file is available for this model."
                           : attach_model_     ? "The saved file is attached; unsaved edits are not included."
                                               : "Attach the saved file if needed; unsaved edits are not included.";
  WrappedText(std::string("Screenshot captured when you opened this form. ") + model_note, theme::Role::kTextMuted);
  EndDisabledIf();
  if (!status_.empty()) {
    const theme::Role role = state_ == State::kFailed ? theme::Role::kError
                             : state_ == State::kSent ? theme::Role::kSuccess
                                                      : theme::Role::kTextMuted;
    WrappedText(status_, role);
  }
  const bool can_send = !sending && state_ != State::kSent && length >= 1 && length <= kFeedbackMessageLimit;
  const DialogChoice choice = DrawDialogButtons({.accept = std::string(sending ? "Sending..." : "Send"),
                                                 .acceptEnabled = can_send,
                                                 .enterAccepts = true,
                                                 .acceptCloses = false,
                                                 .cancel = "Cancel",
                                                 .cancelEnabled = !sending});
  reserved_height_ = ImGui::GetCursorPosY() - after_message;
  if (choice.cancel) {
    Close();
    return;
  }
  const bool enter =
      !ImGui::IsAnyItemActive() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                    ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
  if (can_send && (choice.accept || (enter && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)))) Send();
}

void ImFeedback::Send() {
  auto report = BuildFeedbackReport({.message = message_,
                                     .email = email_,
                                     .platform = platform_,
                                     .screenshot = screenshot_,
                                     .strokes = strokes_,
                                     .include_screenshot = include_screenshot_ && HasScreenshot(),
                                     .model_path = model_path_,
                                     .attach_model = attach_model_});
  if (!report) {
    state_ = State::kFailed;
    status_ = std::move(report.error());
    return;
  }
  sent_email_ = report->email;
  sender_->Send(*report);
  state_ = State::kSending;
  status_ = "Sending...";
}

}  // namespace gui::detail
