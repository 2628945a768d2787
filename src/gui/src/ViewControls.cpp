// The Backdrop Color window and the Standard / PBR shading toggle over the 3D view.
#include "detail/ViewControls.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Both drawers edit the caller's EnvironmentSettings during the frame and report through the
// caller's action list. The backdrop window applies each colour at once but holds back its single
// SetEnvironmentAction until no widget is active, with changed_ remembering the edit between
// frames. The shading toggle has no such delay: a press goes straight to SetShading together with
// the action list. It returns the height it took from the top of the overlay, or zero when nothing
// was drawn.
constexpr std::array<uint8_t, 3> kDefaultBackdrop = {201, 204, 207};
constexpr int32_t kStudio = 0;
constexpr int32_t kSky = 1;
constexpr float kToggleMargin = 10.0f;

// The picker and the reset button share this, so either one turns the sky into the studio mode,
// while another mode stays as it is.
void SetBackdrop(EnvironmentSettings& environment, std::array<uint8_t, 3> color) {
  environment.backdrop = color;
  // The sky does not show the colour.
  if (environment.mode == kSky) environment.mode = kStudio;
}

// A button that is not current gets a fully transparent fill, so the window behind it shows
// through until the pointer is over it.
bool ShadingButton(const char* label, const char* tooltip, bool current) {
  ImGui::PushStyleColor(ImGuiCol_Button, current ? theme::GetColorVec4(theme::Role::kSelected) : ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered,
                        theme::GetColorVec4(current ? theme::Role::kSelectedActive : theme::Role::kControlHovered));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, theme::GetColorVec4(theme::Role::kControlPressed));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(current ? theme::Role::kText : theme::Role::kTextMuted));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  const bool pressed = ImGui::Button(label);
  ImGui::PopStyleVar();
  // The count must match the four colours pushed above. The pops submit no item, so the hover test
  // below still refers to the button.
  ImGui::PopStyleColor(4);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip);
  return pressed;
}

}  // namespace

void BackdropColorWindow::Draw(EnvironmentSettings& environment, std::vector<application::Action>& actions) {
  if (open_) {
    ImGui::SetNextWindowSize({theme::Scaled(340), 0}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Backdrop Color", &open_)) {
      ImGui::PushFont(theme::Font(theme::FontFace::kBold));
      ImGui::TextUnformatted("Backdrop Color");
      ImGui::PopFont();
      ImGui::Separator();
      float color[3];
      for (size_t channel = 0; channel < 3; ++channel) color[channel] = environment.backdrop[channel] / 255.0f;
      if (ImGui::ColorEdit3("Color", color, ImGuiColorEditFlags_NoAlpha)) {
        std::array<uint8_t, 3> picked;
        for (size_t channel = 0; channel < 3; ++channel) {
          // Rounding lets an untouched channel survive the trip through float: 201 becomes about
          // 0.788 and returns as 201 even if the product lands just under it. The clamp keeps a
          // value such as 1.2 at 255 instead of leaving the byte's range.
          picked[channel] = static_cast<uint8_t>(std::lround(std::clamp(color[channel], 0.0f, 1.0f) * 255.0f));
        }
        SetBackdrop(environment, picked);
        changed_ = true;
      }
      if (environment.backdrop != kDefaultBackdrop && ImGui::Button("Reset to Default")) {
        SetBackdrop(environment, kDefaultBackdrop);
        changed_ = true;
      }
      ImGui::TextWrapped(
          "Plain fills the view with this color; Studio lightens above it and darkens below it. Every model uses it.");
    }
    // Dear ImGui needs End even when Begin returned false for a collapsed window.
    ImGui::End();
  }
  // A drag in the picker changes the colour on many frames; waiting for the release turns it into
  // one action with the last values. The test stands outside the open_ block, so an edit still
  // pending when the window closes is sent too.
  if (changed_ && !ImGui::IsAnyItemActive()) {
    changed_ = false;
    actions.emplace_back(application::SetEnvironmentAction{
        .mode = environment.mode, .backdrop = environment.backdrop, .shading = environment.shading});
  }
}

float DrawShadingToggle(ImVec2 overlay_min, ImVec2 overlay_max, EnvironmentSettings& environment,
                        std::vector<application::Action>& actions) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float buttons = ImGui::CalcTextSize("Standard").x + ImGui::CalcTextSize("PBR").x + 4 * style.FramePadding.x;
  // With buttons 110 wide, the overlay must be at least 150 wide. Returning before the pushes
  // below keeps the style stacks balanced.
  if (buttons + 40 > overlay_max.x - overlay_min.x || ImGui::GetFrameHeight() + 40 > overlay_max.y - overlay_min.y) {
    return 0.0f;
  }
  // The pivot {1, 0} pins the top right corner, so the automatically sized window grows to the
  // left.
  ImGui::SetNextWindowPos({overlay_max.x - kToggleMargin, overlay_min.y + kToggleMargin}, ImGuiCond_Always, {1, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {3, 3});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.FrameRounding + 3);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::GetColorVec4(theme::Role::kPopup));
  ImGui::PushStyleColor(ImGuiCol_Border, theme::GetColorVec4(theme::Role::kBorderQuiet));
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoNav |
      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
  float height = 0.0f;
  if (ImGui::Begin("Shading", nullptr, kFlags)) {
    if (ShadingButton("Standard", "Standard: material colors and images under an even modeling light\n(View > Shading)",
                      environment.shading == 0)) {
      environment.SetShading(0, actions);
    }
    ImGui::SameLine();
    if (ShadingButton("PBR",
                      "PBR: physically based rendering with metallic, roughness, normal\nand opacity maps, "
                      "reflections and filmic tone mapping (View > Shading)",
                      environment.shading == 1)) {
      environment.SetShading(1, actions);
    }
    // The height must be read between Begin and End. A window 30 high gives 40, the distance from
    // the overlay's top to the toggle's lower edge.
    height = ImGui::GetWindowHeight() + kToggleMargin;
  }
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(4);
  return height;
}

}  // namespace gui::detail
