// The interface theme: light and dark palettes, style sizes, content scale and fonts.
#include "gui/theme/Theme.h"

#include <imgui.h>

#include <array>

namespace gui::theme {
namespace {

using Palette = std::array<uint32_t, kRoleCount>;

// Entries are 0xRRGGBB, and GetColor indexes them by the numeric value of Role, so their order
// must follow the enumerators here and in the dark palette. Too many entries won't compile, but a
// missing one leaves the last roles at 0, which is black.
constexpr Palette kLightPalette = {
    0xE9E9EC, 0xF6F6F8, 0xFFFFFF, 0xFCFCFD, 0xEDEDF0, 0xDCDCE2, 0xD2D2D9, 0xE2E2E7, 0x17181B, 0xE1E1E5, 0xB9BAC1,
    0xDCDCE2, 0xD2D2D9, 0x17181B, 0xC9CAD0, 0xFFFFFF, 0xB9BAC1, 0x8A8B93, 0xE6E6EA, 0x17181B, 0x55565E, 0xB05600,
    0x984A00, 0xFFFFFF, 0xFDEBD9, 0x7A6200, 0x1D7346, 0xB42F25, 0xEBEBEB, 0x646464, 0xFF9307, 0xFFC766, 0xC25A00};

constexpr Palette kDarkPalette = {
    0x0C0D0F, 0x0F1012, 0x17181B, 0x191A1E, 0x1F2025, 0x33343B, 0x3A3B42, 0x141518, 0xE8E8EA, 0x28292F, 0x3F4048,
    0x33343B, 0x3A3B42, 0xE8E8EA, 0x303138, 0x222328, 0x4A4B53, 0x7A7B84, 0x1F2025, 0xE8E8EA, 0xA0A1A9, 0xFF8A2A,
    0xFFA055, 0x1A1006, 0x312115, 0xF2D35B, 0x8CD6AB, 0xFFADAD, 0xEBEBEB, 0x646464, 0xFF9307, 0xFFC766, 0xC25A00};

// Shared by the style table and SetModalDimming, so turning dimming back on restores exactly what
// Apply sets.
constexpr float kModalDimAlpha = 0.72f;

// Which role, at which alpha, each style colour takes.
struct StyleColorRole {
  ImGuiCol color;
  Role role;
  // Rows that give no alpha are opaque.
  float alpha = 1.0f;
};

// Apply addresses each colour by its index, so rows may stand in any order; here they are grouped
// by role.
constexpr StyleColorRole kStyleColorRoles[] = {
    {ImGuiCol_BorderShadow, Role::kBackdrop, 0.0f},
    {ImGuiCol_ScrollbarBg, Role::kBackdrop, 0.0f},
    {ImGuiCol_NavWindowingDimBg, Role::kBackdrop, 0.65f},
    {ImGuiCol_ModalWindowDimBg, Role::kBackdrop, kModalDimAlpha},
    {ImGuiCol_WindowBg, Role::kWindow},
    {ImGuiCol_ChildBg, Role::kWindow},
    {ImGuiCol_TitleBg, Role::kWindow},
    {ImGuiCol_TitleBgActive, Role::kWindow},
    {ImGuiCol_TitleBgCollapsed, Role::kWindow},
    {ImGuiCol_MenuBarBg, Role::kWindow},
    {ImGuiCol_Tab, Role::kWindow},
    {ImGuiCol_TabUnfocused, Role::kWindow},
    {ImGuiCol_TableRowBg, Role::kWindow, 0.0f},
    {ImGuiCol_PopupBg, Role::kPopup},
    {ImGuiCol_FrameBg, Role::kControl},
    {ImGuiCol_Button, Role::kControl},
    {ImGuiCol_ResizeGrip, Role::kControl},
    {ImGuiCol_TableHeaderBg, Role::kControl},
    {ImGuiCol_FrameBgHovered, Role::kControlHovered},
    {ImGuiCol_FrameBgActive, Role::kControlHovered},
    {ImGuiCol_ButtonHovered, Role::kControlHovered},
    {ImGuiCol_HeaderHovered, Role::kControlHovered},
    {ImGuiCol_TabHovered, Role::kControlHovered},
    {ImGuiCol_Header, Role::kSelected},
    {ImGuiCol_HeaderActive, Role::kSelectedActive},
    {ImGuiCol_ButtonActive, Role::kControlPressed},
    {ImGuiCol_TableBorderStrong, Role::kBorderQuiet},
    {ImGuiCol_Border, Role::kBorder},
    {ImGuiCol_ScrollbarGrab, Role::kScrollbarGrab},
    {ImGuiCol_TabActive, Role::kTabActive},
    {ImGuiCol_TabUnfocusedActive, Role::kTabActive},
    {ImGuiCol_SeparatorHovered, Role::kSeparatorHovered},
    {ImGuiCol_ResizeGripHovered, Role::kSeparatorHovered},
    {ImGuiCol_SeparatorActive, Role::kSeparatorActive},
    {ImGuiCol_ResizeGripActive, Role::kSeparatorActive},
    {ImGuiCol_Separator, Role::kSeparator},
    {ImGuiCol_TableBorderLight, Role::kSeparator},
    {ImGuiCol_Text, Role::kText},
    {ImGuiCol_ScrollbarGrabActive, Role::kText},
    {ImGuiCol_SliderGrab, Role::kText, 0.88f},
    {ImGuiCol_SliderGrabActive, Role::kText},
    {ImGuiCol_PlotHistogramHovered, Role::kText},
    {ImGuiCol_TableRowBgAlt, Role::kText, 0.025f},
    {ImGuiCol_TextDisabled, Role::kTextMuted},
    {ImGuiCol_ScrollbarGrabHovered, Role::kTextMuted},
    {ImGuiCol_CheckMark, Role::kAccent},
    {ImGuiCol_PlotLines, Role::kAccent},
    {ImGuiCol_TextSelectedBg, Role::kAccent, 0.22f},
    {ImGuiCol_DragDropTarget, Role::kAccent},
    {ImGuiCol_NavHighlight, Role::kAccent},
    {ImGuiCol_NavWindowingHighlight, Role::kAccent},
    {ImGuiCol_PlotLinesHovered, Role::kAccentStrong},
    {ImGuiCol_PlotHistogram, Role::kWarning},
};
// This compares the number of rows, so it proves the table complete only while no colour appears
// twice.
static_assert(std::size(kStyleColorRoles) == ImGuiCol_COUNT, "every style colour takes a role");

// The defaults make colour lookups work before the first Apply. The palette pointer and the light
// flag change together, in Apply only.
struct ActiveTheme {
  const Palette* palette = &kDarkPalette;
  bool light = false;
  float scale = 1.0f;
};

ActiveTheme& Active() {
  static ActiveTheme active;
  return active;
}

// Unscaled design sizes. ScaleAllSizes multiplies the style in place, so they must be written
// afresh before each scaling: at scale 2 a rounding of 6 would otherwise become 12, then 24 on the
// next Apply.
void ApplySizes(ImGuiStyle& style) {
  style.Alpha = 1.0f;
  style.DisabledAlpha = 0.65f;
  style.WindowPadding = {18, 16};
  style.WindowRounding = 6;
  style.WindowBorderSize = 1;
  style.ChildRounding = 8;
  style.ChildBorderSize = 1;
  style.PopupRounding = 10;
  style.PopupBorderSize = 1;
  style.FramePadding = {8, 5};
  style.FrameRounding = 6;
  style.FrameBorderSize = 1;
  style.ItemSpacing = {8, 8};
  style.ItemInnerSpacing = {6, 4};
  style.CellPadding = {8, 5};
  style.IndentSpacing = 18;
  style.ScrollbarSize = 12;
  style.ScrollbarRounding = 6;
  style.GrabMinSize = 10;
  style.GrabRounding = 12;
  style.TabRounding = 6;
  style.TabBorderSize = 0;
}

}  // namespace

// A role outside the palette gives 0, black, instead of reading past the array.
uint32_t GetColor(Role role) {
  const auto index = static_cast<uint8_t>(role);
  return index < kRoleCount ? (*Active().palette)[index] : 0;
}

// Each channel is shifted down, masked and divided by 255: 0xFF8A2A gives 1.0, 138/255 = 0.541 and
// 42/255 = 0.165.
ImVec4 GetColorVec4(Role role, float alpha) {
  const uint32_t color = GetColor(role);
  return {static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
          static_cast<float>(color & 0xFF) / 255.0f, alpha};
}

// The result is in ImGui's packed order with alpha, not the 0xRRGGBB of GetColor: with the default
// packing, opaque 0xFF8A2A becomes 0xFF2A8AFF.
uint32_t GetColorU32(Role role, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(GetColorVec4(role, alpha));
}

bool IsLight() {
  return Active().light;
}

float ContentScale() {
  return Active().scale;
}

void SetContentScale(float scale) {
  // Zero, negative and NaN scales all fail the comparison and become 1. Scaled follows at once,
  // but style sizes keep the old scale until the next Apply.
  Active().scale = scale > 0.0f ? scale : 1.0f;
}

// The result is not rounded: 14 at scale 1.25 gives 17.5.
float Scaled(float size) {
  return size * Active().scale;
}

ImVec2 Scaled(const ImVec2& size) {
  return {size.x * Active().scale, size.y * Active().scale};
}

// Needs a current ImGui context, and the content scale set beforehand.
void Apply(bool light) {
  ActiveTheme& active = Active();
  active.light = light;
  // Must precede the colour loop, since GetColorVec4 reads the active palette.
  active.palette = light ? &kLightPalette : &kDarkPalette;
  ImGuiStyle& style = ImGui::GetStyle();
  ApplySizes(style);
  style.ScaleAllSizes(active.scale);
  for (const StyleColorRole& entry : kStyleColorRoles) {
    style.Colors[entry.color] = GetColorVec4(entry.role, entry.alpha);
  }
}

void ApplyDefault() {
  Apply(false);
}

// Changes only the live style, so a later Apply brings the dimming back.
void SetModalDimming(bool dim) {
  ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = GetColorVec4(Role::kBackdrop, dim ? kModalDimAlpha : 0.0f);
}

}  // namespace gui::theme
