// The Divide prompt: the number of segments for the selected edges, previewed while it shows.
#include "detail/DividePrompt.h"

#include <algorithm>

#include "application/presentation/PresentationState.h"
#include "gui/ModalDialog.h"

namespace gui::detail {
namespace {

constexpr char kDivideTitle[] = "Divide";

}  // namespace

void DividePrompt::SetSegments(int32_t segments) {
  segments_ = std::clamp(segments, kFewestSegments, kMostSegments);
}

std::optional<application::DialogPreview> DividePrompt::Preview() const {
  if (!preview_active_) return std::nullopt;
  return application::DividePreview{.count = segments_};
}

void DividePrompt::Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions,
                        ImVec2 anchor) {
  const bool opening = open_requested_;
  open_requested_ = false;
  if (opening) ImGui::OpenPopup(kDivideTitle);
  preview_active_ = false;
  ModalDialog dialog(kDivideTitle, {.anchor = anchor});
  if (!dialog.IsOpen()) return;
  if (!presentation.can_divide) {
    dialog.Close();
    return;
  }
  if (opening) ImGui::SetKeyboardFocusHere();
  int segments = segments_;
  ImGui::SetNextItemWidth(120);
  ImGui::InputInt("Segments", &segments, 0, 0, ImGuiInputTextFlags_AutoSelectAll);
  // Every frame, also while typing, so the preview never shows an impossible count.
  SetSegments(segments);
  preview_active_ = true;
  const DialogChoice choice = dialog.Buttons({.accept = "Divide", .enterAccepts = true, .cancel = "Cancel"});
  if (choice.accept) actions.emplace_back(application::DivideEdgesAction{.segments = static_cast<uint32_t>(segments_)});
  if (choice.accept || choice.cancel) preview_active_ = false;
}

}  // namespace gui::detail
