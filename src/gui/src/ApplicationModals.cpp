// The program's own modal questions: replacing a project file, unsaved changes, loading and errors.
#include "detail/ApplicationModals.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "application/presentation/PresentationState.h"
#include "gui/ModalDialog.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

constexpr char kReplaceProject[] = "Replace project?";
constexpr char kUnsavedChanges[] = "Unsaved changes";
constexpr char kLoadingModel[] = "Loading model";
constexpr char kApplicationError[] = "Application error";

constexpr float kLoadingWidth = 360.0f;
// The error text wraps at this width at most.
constexpr float kErrorTextWidth = 520.0f;
constexpr float kLogoAreaHeight = 190.0f;
constexpr double kBreathSeconds = 3.6;
// The mark's design box is 512 units with its centre here.
const ImVec2 kLogoCenter = {256.0f, 255.9069f};
const std::array<ImVec2, 10> kOutline = {{{256, 70},
                                          {440, 176.23245f},
                                          {440, 388.69736f},
                                          {348, 441.8138f},
                                          {348, 317.3487f},
                                          {256, 370.4649f},
                                          {164, 317.3487f},
                                          {164, 441.8138f},
                                          {72, 388.69736f},
                                          {72, 176.23245f}}};
// The share of the outline the bright head's tail covers.
constexpr float kTailShare = 0.18f;

ImVec2 Lerp(ImVec2 a, ImVec2 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float Length(ImVec2 a, ImVec2 b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// A bright head runs around the mark's outline once per cycle, trailed by a fading tail.
void DrawRunningOutline(ImDrawList& draw_list, ImVec2 origin, float scale, float phase) {
  std::array<ImVec2, kOutline.size()> points;
  for (size_t index = 0; index < kOutline.size(); ++index) {
    points[index] = {origin.x + kOutline[index].x * scale, origin.y + kOutline[index].y * scale};
  }
  float perimeter = 0.0f;
  for (size_t index = 0; index < points.size(); ++index) {
    perimeter += Length(points[index], points[(index + 1) % points.size()]);
  }
  if (perimeter <= 0.0f) return;
  float before = 0.0f;
  for (size_t index = 0; index < points.size(); ++index) {
    const ImVec2 start = points[index];
    const ImVec2 end = points[(index + 1) % points.size()];
    const float length = Length(start, end);
    const int pieces = static_cast<int>(std::ceil(length / 2.0f));
    for (int piece = 0; piece < pieces; ++piece) {
      const float t0 = static_cast<float>(piece) / static_cast<float>(pieces);
      const float t1 = static_cast<float>(piece + 1) / static_cast<float>(pieces);
      const float along = before + length * (t0 + t1) * 0.5f;
      const float behind = phase - along / perimeter + 1.0f;
      const float brightness = 1.0f - (behind - std::floor(behind)) / kTailShare;
      if (brightness <= 0.0f) continue;
      const ImVec2 a = Lerp(start, end, t0);
      const ImVec2 b = Lerp(start, end, t1);
      draw_list.AddLine(a, b, theme::GetColorU32(theme::Role::kAccent, 0.15f * brightness), 6.0f);
      draw_list.AddLine(a, b, theme::GetColorU32(theme::Role::kText, 0.85f * brightness), 1.5f);
    }
    before += length;
  }
}

void DrawLoadingContent(const application::PresentationState& presentation) {
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("##logo", {std::max(width, 1.0f), kLogoAreaHeight});
  const ImVec2 center = {top_left.x + width * 0.5f, top_left.y + kLogoAreaHeight * 0.5f};
  const float phase = static_cast<float>(std::fmod(ImGui::GetTime(), kBreathSeconds) / kBreathSeconds);
  const float scale = (0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * phase)) * 0.005f + 0.35f;
  const ImVec2 origin = {center.x - kLogoCenter.x * scale, center.y - kLogoCenter.y * scale};
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  DrawLogoMark(draw_list, origin, scale);
  DrawRunningOutline(draw_list, origin, scale, phase);

  constexpr char kPreparing[] = "Preparing your model";
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - ImGui::CalcTextSize(kPreparing).x) * 0.5f);
  ImGui::TextUnformatted(kPreparing);
  ImGui::Spacing();
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
  ImGui::TextWrapped("%s", presentation.loading_name.c_str());
  ImGui::PopStyleColor();
  ImGui::Spacing();
}

}  // namespace

void DrawReplaceProjectModal(const application::PresentationState& presentation,
                             std::vector<application::Action>& actions) {
  if (!presentation.overwrite_prompt_name.empty() && !ImGui::IsPopupOpen(kReplaceProject))
    ImGui::OpenPopup(kReplaceProject);
  ModalDialog dialog(kReplaceProject, {});
  if (!dialog.IsOpen()) return;
  ImGui::Text("Replace existing project %s?", presentation.overwrite_prompt_name.c_str());
  const DialogChoice choice = dialog.Buttons({.accept = "Replace", .cancel = "Cancel"});
  if (choice.accept || choice.cancel)
    actions.emplace_back(application::ConfirmOverwriteAction{.overwrite = choice.accept});
}

void DrawUnsavedChangesModal(const application::PresentationState& presentation,
                             std::vector<application::Action>& actions) {
  // The question waits while any other popup is open.
  if (presentation.save_prompt_pending && !ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopup)) {
    ImGui::OpenPopup(kUnsavedChanges);
  }
  ModalDialog dialog(kUnsavedChanges, {});
  if (!dialog.IsOpen()) return;
  ImGui::TextUnformatted("Save changes to this project before continuing?");
  const DialogChoice choice =
      dialog.Buttons({.accept = "Save", .enterAccepts = true, .cancel = "Cancel", .extra = "Discard"});
  using Choice = application::ResolveDiscardAction::Choice;
  std::optional<int32_t> answer;
  if (choice.accept) {
    answer = Choice::kSave;
  } else if (choice.extra) {
    answer = Choice::kDiscard;
  } else if (choice.cancel) {
    answer = Choice::kCancel;
  }
  if (!answer) return;
  actions.emplace_back(application::ResolveDiscardAction{.choice = *answer});
  dialog.Close();
}

void DrawLoadingModal(const application::PresentationState& presentation) {
  if (!presentation.loading) {
    // Closed without being drawn again, so that it does not show empty for a frame.
    ClosePopup(ImGui::GetID(kLoadingModel));
    return;
  }
  // The backdrop has the dimming's own colour: dimming it too would blend the whole window again each frame and
  // change no pixel. The next frame without the loading screen sets the dimming again.
  theme::SetModalDimming(false);
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  ImGui::GetBackgroundDrawList()->AddRectFilled(viewport.Pos,
                                                {viewport.Pos.x + viewport.Size.x, viewport.Pos.y + viewport.Size.y},
                                                theme::GetColorU32(theme::Role::kBackdrop));
  if (!ImGui::IsPopupOpen(kLoadingModel)) ImGui::OpenPopup(kLoadingModel);
  const ModalDialog dialog(kLoadingModel, {.windowFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                                          ImGuiWindowFlags_NoSavedSettings,
                                           .positionCondition = ImGuiCond_Always,
                                           .size = ImVec2{kLoadingWidth, 0.0f},
                                           .sizeCondition = ImGuiCond_Always});
  if (dialog.IsOpen()) DrawLoadingContent(presentation);
}

void DrawApplicationErrorModal(uint64_t& last_error_serial_seen, const application::PresentationState& presentation) {
  if (presentation.last_error_serial > last_error_serial_seen) {
    last_error_serial_seen = presentation.last_error_serial;
    ImGui::OpenPopup(kApplicationError);
  }
  ModalDialog dialog(kApplicationError, {});
  if (!dialog.IsOpen()) return;
  // A window that fits itself to wrapped text would shrink around it, so the text gets its own width: as wide as
  // it runs, up to a readable line that leaves the window inside the display. Long paths break where they must.
  const char* text = presentation.last_error.c_str();
  const float room = ImGui::GetMainViewport()->WorkSize.x - 4.0f * ImGui::GetStyle().WindowPadding.x;
  const float width = std::min(ImGui::CalcTextSize(text).x, std::max(std::min(kErrorTextWidth, room), 1.0f));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  // Escape closes as cancel, which has no button here.
  dialog.Buttons({.accept = "OK", .enterAccepts = true});
}

}  // namespace gui::detail
