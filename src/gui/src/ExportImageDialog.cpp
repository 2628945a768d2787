// The Export Image dialog: size presets, typed sides kept in proportion, format and options.
#include "detail/ExportImageDialog.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "gui/ModalDialog.h"
#include "gui/Widgets.h"

namespace gui::detail {
namespace {

// Keeps a pair of image sides within the allowed limit while presets, typed values and the
// proportion lock change them, then queues them with the format options when the user accepts.
// Open must run first, because it sets the limit, the sides and the ratio that the other methods
// clamp to and divide by. Draw feeds the controls' edits into ChoosePreset, TypeWidth, TypeHeight
// and SetKeepAspectRatio, and Result reads what they left behind.
constexpr char kImageTitle[] = "Export Image";
constexpr int32_t kLargestImageSide = 8192;

// Sizes of 0 are placeholders that ChoosePreset does not use; the sizes it does use still pass
// through ClampSide, so a preset can come out smaller than its label.
struct SizePreset {
  const char* label;
  int32_t width;
  int32_t height;
};
// The first is the viewport's size, the last keeps whatever was typed.
constexpr std::array<SizePreset, ExportImageDialog::kPresetCount> kPresets = {{{"Viewport {} x {}", 0, 0},
                                                                               {"HD 1280 x 720", 1280, 720},
                                                                               {"Full HD 1920 x 1080", 1920, 1080},
                                                                               {"QHD 2560 x 1440", 2560, 1440},
                                                                               {"4K 3840 x 2160", 3840, 2160},
                                                                               {"Square 2048 x 2048", 2048, 2048},
                                                                               {"Custom", 0, 0}}};
constexpr const char* kFormats[] = {"PNG", "JPEG"};

// The result of llround is unspecified for infinity or NaN, so those become 1, the smallest side.
int64_t Nearest(double value) {
  return std::isfinite(value) ? std::llround(value) : 1;
}

}  // namespace

// Takes 64 bits so that a side computed from an extreme ratio is clamped before it is narrowed.
// The lower bound of 1 also keeps the divisions by a side away from zero.
int32_t ExportImageDialog::ClampSide(int64_t side) const {
  return static_cast<int32_t>(std::clamp<int64_t>(side, 1, max_side_));
}

void ExportImageDialog::Open(int32_t viewport_width, int32_t viewport_height, int32_t max_side) {
  // Comes first because ClampSide reads max_side_. Holding it at 1 or more keeps the clamp's
  // bounds in order; a max_side of 16384 becomes 8192.
  max_side_ = std::clamp(max_side, 1, kLargestImageSide);
  viewport_width_ = ClampSide(viewport_width);
  viewport_height_ = ClampSide(viewport_height);
  preset_ = 0;
  keep_aspect_ratio_ = true;
  width_ = viewport_width_;
  height_ = viewport_height_;
  aspect_ratio_ = static_cast<double>(width_) / height_;
  open_requested_ = true;
}

std::string ExportImageDialog::PresetLabel(int32_t preset) const {
  if (preset < 0 || preset >= kPresetCount) return {};
  // The first label is a format string chosen at run time, hence fmt::runtime; the other labels
  // are returned as they are.
  if (preset == 0) return fmt::format(fmt::runtime(kPresets[0].label), viewport_width_, viewport_height_);
  return kPresets[static_cast<size_t>(preset)].label;
}

void ExportImageDialog::ChoosePreset(int32_t preset) {
  if (preset < 0 || preset >= kPresetCount) return;
  preset_ = preset;
  if (preset == kCustomPreset) return;
  const SizePreset& chosen = kPresets[static_cast<size_t>(preset)];
  width_ = ClampSide(preset == 0 ? viewport_width_ : chosen.width);
  height_ = ClampSide(preset == 0 ? viewport_height_ : chosen.height);
  // Taken from the clamped sides, so a side typed later follows the size actually shown.
  aspect_ratio_ = static_cast<double>(width_) / height_;
}

void ExportImageDialog::TypeWidth(int32_t width) {
  width_ = ClampSide(width);
  if (keep_aspect_ratio_) {
    const int64_t wanted = Nearest(width_ / aspect_ratio_);
    height_ = ClampSide(wanted);
    // When the height hits a limit, the width is worked back from it to hold the proportion. With
    // ratio 0.5 and a limit of 8192, typing 8000 wants height 16000, gets 8192, and the width
    // becomes 4096. At ratio 10, typing 4 rounds the height to 0, which is raised to 1, so the
    // width becomes 10.
    if (height_ != wanted) width_ = ClampSide(Nearest(height_ * aspect_ratio_));
  } else {
    aspect_ratio_ = static_cast<double>(width_) / height_;
  }
  preset_ = kCustomPreset;
}

void ExportImageDialog::TypeHeight(int32_t height) {
  height_ = ClampSide(height);
  if (keep_aspect_ratio_) {
    const int64_t wanted = Nearest(aspect_ratio_ * height_);
    width_ = ClampSide(wanted);
    // The same correction from the other side: at ratio 2 and a limit of 8192, height 5000 wants
    // width 10000, gets 8192, and the height drops to 4096.
    if (width_ != wanted) height_ = ClampSide(Nearest(width_ / aspect_ratio_));
  } else {
    aspect_ratio_ = static_cast<double>(width_) / height_;
  }
  preset_ = kCustomPreset;
}

void ExportImageDialog::SetKeepAspectRatio(bool keep) {
  keep_aspect_ratio_ = keep;
  // Locking adopts the current sides as the proportion. While locked, typing leaves the ratio
  // alone, so rounding does not build up: at 16:9, width 100 gives height 56, and width 1920
  // afterwards still gives 1080.
  if (keep) aspect_ratio_ = static_cast<double>(width_) / height_;
}

application::ExportImageAction ExportImageDialog::Result() const {
  return {.width = static_cast<uint32_t>(width_),
          .height = static_cast<uint32_t>(height_),
          .include_guides = include_guides,
          .transparent_background = transparent_background,
          .format = format,
          .jpeg_quality = quality};
}

bool ExportImageDialog::DrawSizeControls() {
  ImGui::SetNextItemWidth(260);
  if (ImGui::BeginCombo("Size", PresetLabel(preset_).c_str())) {
    for (int32_t preset = 0; preset < kPresetCount; ++preset) {
      if (ImGui::Selectable(PresetLabel(preset).c_str(), preset == preset_)) ChoosePreset(preset);
    }
    ImGui::EndCombo();
  }
  // Copied after the combo, so a preset picked in this frame already shows in both fields.
  int width = width_;
  int height = height_;
  ImGui::SetNextItemWidth(120);
  const bool width_changed = ImGui::InputInt("Width", &width, 0, 0);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120);
  const bool height_changed = ImGui::InputInt("Height", &height, 0, 0);
  // One side drives the other, so a single edit is applied per frame, and the width wins if both
  // report a change. Applying both would overwrite the derived height with the older copy.
  if (width_changed) {
    TypeWidth(width);
  } else if (height_changed) {
    TypeHeight(height);
  }
  bool keep = keep_aspect_ratio_;
  const bool clicked = ImGui::Checkbox("Keep aspect ratio", &keep);
  if (clicked) SetKeepAspectRatio(keep);
  return clicked;
}

void ExportImageDialog::Draw(std::vector<application::Action>& actions) {
  if (open_requested_) {
    open_ = true;
    open_requested_ = false;
    ImGui::OpenPopup(kImageTitle);
  }
  ModalDialog dialog(kImageTitle, {.keysWaitForIdle = true});
  if (!dialog.IsOpen()) {
    open_ = false;
    return;
  }
  ImGui::TextUnformatted("Saves the 3D view as a PNG or JPEG without selection, tool or editing marks.");
  ImGui::Spacing();
  DrawSizeControls();
  ImGui::Spacing();
  ImGui::SetNextItemWidth(260);
  ImGui::Combo("Format", &format, kFormats, 2);
  const bool jpeg = format == 1;
  if (jpeg) {
    ImGui::SetNextItemWidth(260);
    // AlwaysClamp also holds values typed into the slider with Ctrl+Click to 1 through 100.
    ImGui::SliderInt("Quality", &quality, 1, 100, "%d", ImGuiSliderFlags_AlwaysClamp);
  }
  ImGui::Checkbox("Include guides", &include_guides);
  BeginDisabledIf(jpeg);
  // JPEG has no transparency; the PNG choice comes back when PNG does.
  bool transparent = transparent_background && !jpeg;
  if (ImGui::Checkbox("Transparent background", &transparent)) transparent_background = transparent;
  EndDisabledIf();
  ImGui::Spacing();
  const DialogChoice choice = dialog.Buttons({.accept = "Export", .enterAccepts = true, .cancel = "Cancel"});
  if (choice.accept) actions.emplace_back(Result());
  if (choice.accept || choice.cancel) open_ = false;
}

}  // namespace gui::detail
