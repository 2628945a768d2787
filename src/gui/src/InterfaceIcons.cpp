// Drawing the interface's named icons and the icon section header of bars and panels.
#include "gui/InterfaceIcons.h"

#include <imgui.h>

#include <algorithm>
#include <string_view>

#include "gui/IconAtlas.h"
#include "gui/theme/Theme.h"

namespace gui {

namespace {

// Maps icon values to atlas names by position and draws them in the current window, alone or as
// the header of a section. The table must therefore follow the order of InterfaceIcon, because the
// value is used as an index without a range check.
constexpr std::string_view kIconNames[] = {"group",   "component", "selection", "material", "model",
                                           "warning", "feedback",  "robot",     "more"};

}  // namespace

void DrawInterfaceIcon(InterfaceIcon icon, ImVec2 position, float size, uint32_t color, float stroke) {
  // A stroke of 0 or less asks for the default, 7.5% of the size but at least one pixel: size 40
  // gives 3, size 10 gives 1.
  const float width = stroke > 0.0f ? stroke : std::max(1.0f, 0.075f * size);
  DrawIcon(*ImGui::GetWindowDrawList(), kIconNames[static_cast<size_t>(icon)], position, size, color, width);
}

void DrawIconSectionHeader(InterfaceIcon icon, std::string_view title, std::string_view description) {
  const float font_size = ImGui::GetFontSize();
  const ImU32 muted = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  float title_size = 20.0f;
  const float s = theme::ContentScale();
  // Short windows get the icon and title on one line. The threshold grows with the content scale,
  // so at 1.5 it is 240 pixels.
  if (ImGui::GetWindowHeight() < 160.0f * s) {
    DrawInterfaceIcon(icon, ImGui::GetCursorScreenPos(), font_size, muted);
    // The icon moves no layout cursor, so this reserves its square and lets SameLine place the
    // title beside it.
    ImGui::Dummy({font_size, font_size});
    ImGui::SameLine();
    title_size = 16.0f;
  } else {
    ImGui::Spacing();
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddRectFilled(corner, {corner.x + 40 * s, corner.y + 40 * s},
                                              theme::GetColorU32(theme::Role::kPopup), 10.0f * s);
    // An inset of 9 on both sides of a 22 unit icon fills the 40 unit tile exactly, which centers
    // it.
    DrawInterfaceIcon(icon, {corner.x + 9 * s, corner.y + 9 * s}, 22.0f * s, muted, 1.65f * s);
    ImGui::Dummy({40 * s, 40 * s});
    ImGui::Spacing();
  }
  ImGui::PushFont(theme::Font(theme::FontFace::kBold, title_size));
  ImGui::TextUnformatted(title.data(), title.data() + title.size());
  ImGui::PopFont();
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorU32(theme::Role::kTextMuted));
  ImGui::TextUnformatted(description.data(), description.data() + description.size());
  ImGui::PopStyleColor();
}

}  // namespace gui
