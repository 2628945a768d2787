// The Export Animation dialog: width and frame rate of the scenes' GIF, the height following the view.
#include "detail/ExportAnimationDialog.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "gui/ModalDialog.h"

namespace gui::detail {
namespace {

// Turns a view size into a GIF size and rate, and queues an export action when the user accepts.
// Open stores the view's proportion and a starting width, and the next Draw brings up the modal.
// Typed widths pass through TypeWidth, which derives the height, so the two sides change together.
constexpr char kAnimationTitle[] = "Export Animation";
constexpr int32_t kLargestAnimationSide = 1920;
constexpr int32_t kSmallestWidth = 16;
constexpr int32_t kStartingWidth = 800;
constexpr std::array<int32_t, 5> kRates = {10, 15, 20, 25, 30};

}  // namespace

// A view taller than wide is limited by its height: at ratio 0.5 the width stops at 960, which
// gives a height of 1920.
int32_t ExportAnimationDialog::LargestWidth() const {
  if (aspect_ratio_ >= 1.0) return kLargestAnimationSide;
  return std::max(kSmallestWidth, static_cast<int32_t>(kLargestAnimationSide * aspect_ratio_));
}

void ExportAnimationDialog::TypeWidth(int32_t width) {
  width_ = std::clamp(width, kSmallestWidth, LargestWidth());
  // Rounding and clamping happen in 64 bits before narrowing. Width 800 at 16:9 gives 450; an
  // extremely flat view still gets height 1, and an extremely narrow one held at width 16 has its
  // height cut to 1920.
  height_ = static_cast<int32_t>(std::clamp<int64_t>(std::llround(width_ / aspect_ratio_), 1, kLargestAnimationSide));
}

void ExportAnimationDialog::Open(int32_t viewport_width, int32_t viewport_height) {
  aspect_ratio_ = viewport_width >= 1 && viewport_height >= 1
                      ? static_cast<double>(viewport_width) / static_cast<double>(viewport_height)
                      : 16.0 / 9.0;
  // Needs aspect_ratio_ set first, since TypeWidth divides by it.
  TypeWidth(std::min(std::max(viewport_width, 1), kStartingWidth));
  frames_per_second = 15;
  open_requested_ = true;
}

application::ExportAnimationAction ExportAnimationDialog::Result() const {
  return {.width = width_, .height = height_, .frames_per_second = frames_per_second};
}

void ExportAnimationDialog::Draw(std::vector<application::Action>& actions) {
  // The popup opens here rather than in Open, so that OpenPopup runs under the same ImGui ID stack
  // as the modal below.
  if (open_requested_) {
    open_ = true;
    open_requested_ = false;
    ImGui::OpenPopup(kAnimationTitle);
  }
  ModalDialog dialog(kAnimationTitle, {.keysWaitForIdle = true});
  if (!dialog.IsOpen()) {
    open_ = false;
    return;
  }
  ImGui::TextUnformatted("Saves the scenes playing, from the first scene through the others and back,");
  ImGui::TextUnformatted("as a looping GIF. Moving the view while it records stops the export.");
  ImGui::Spacing();
  int width = width_;
  ImGui::SetNextItemWidth(120);
  if (ImGui::InputInt("Width", &width, 0, 0)) TypeWidth(width);
  ImGui::SameLine();
  ImGui::Text("x %d pixels", height_);
  const auto current = std::ranges::find(kRates, frames_per_second);
  const std::string preview = std::to_string(current == kRates.end() ? kRates.back() : *current);
  ImGui::SetNextItemWidth(120);
  if (ImGui::BeginCombo("Frames per second", preview.c_str())) {
    for (const int32_t rate : kRates) {
      if (ImGui::Selectable(std::to_string(rate).c_str(), rate == frames_per_second)) frames_per_second = rate;
    }
    ImGui::EndCombo();
  }
  ImGui::Spacing();
  const DialogChoice choice = dialog.Buttons({.accept = "Export", .enterAccepts = true, .cancel = "Cancel"});
  if (choice.accept) actions.emplace_back(Result());
  if (choice.accept || choice.cancel) open_ = false;
}

}  // namespace gui::detail
