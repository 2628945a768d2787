/*
 * Maps numbered colour roles to a light or a dark palette and writes the chosen one, with fixed
 * sizes, into the ImGui style. One shared state remembers the active palette; Apply switches it
 * first and then fills every style colour through the same lookup that widgets use for their own
 * drawing. Colours fetched earlier do not follow a switch, so callers should ask again when they
 * draw. The dark palette is active until Apply is called, but the ImGui style itself changes only
 * through Apply and the modal dimming switch.
 */
#include "gui/Theme.h"

#include <imgui.h>

#include <array>

namespace gui::theme {
namespace {

using Palette = std::array<uint32_t, kRoleCount>;

// Entries are 0xRRGGBB and their position is the role number, so both palettes must keep the same
// order. An entry left out at the end would compile and become black, because std::array fills the
// rest with zeros.
constexpr Palette kLightPalette = {
    0xE9E9EC, 0xF6F6F8, 0xFFFFFF, 0xFCFCFD, 0xEDEDF0, 0xDCDCE2, 0xD2D2D9, 0xE2E2E7, 0x17181B, 0xE1E1E5, 0xB9BAC1,
    0xDCDCE2, 0xD2D2D9, 0x17181B, 0xC9CAD0, 0xFFFFFF, 0xB9BAC1, 0x8A8B93, 0xE6E6EA, 0x17181B, 0x55565E, 0xB05600,
    0x984A00, 0xFFFFFF, 0xFDEBD9, 0x7A6200, 0x1D7346, 0xB42F25, 0xEBEBEB, 0x646464, 0xFF9307, 0xFFC766, 0xC25A00};

constexpr Palette kDarkPalette = {
    0x0C0D0F, 0x0F1012, 0x17181B, 0x191A1E, 0x1F2025, 0x33343B, 0x3A3B42, 0x141518, 0xE8E8EA, 0x28292F, 0x3F4048,
    0x33343B, 0x3A3B42, 0xE8E8EA, 0x303138, 0x222328, 0x4A4B53, 0x7A7B84, 0x1F2025, 0xE8E8EA, 0xA0A1A9, 0xFF8A2A,
    0xFFA055, 0x1A1006, 0x312115, 0xF2D35B, 0x8CD6AB, 0xFFADAD, 0xEBEBEB, 0x646464, 0xFF9307, 0xFFC766, 0xC25A00};

// Shared by the table below and SetModalDimming, so that switching the dimming back on restores
// the value Apply sets.
constexpr float kModalDimAlpha = 0.72f;

// Which role, at which alpha, each style colour takes.
struct StyleColorRole {
  ImGuiCol color;
  uint8_t role;
  float alpha = 1.0f;
};

// Grouped by role number. An alpha of 0 hides the colour whatever its role, as for the plain table
// rows; the alternate rows get a faint stripe from the text colour at 0.025.
constexpr StyleColorRole kStyleColorRoles[] = {
    {ImGuiCol_BorderShadow, 0, 0.0f},
    {ImGuiCol_ScrollbarBg, 0, 0.0f},
    {ImGuiCol_NavWindowingDimBg, 0, 0.65f},
    {ImGuiCol_ModalWindowDimBg, 0, kModalDimAlpha},
    {ImGuiCol_WindowBg, 1},
    {ImGuiCol_ChildBg, 1},
    {ImGuiCol_TitleBg, 1},
    {ImGuiCol_TitleBgActive, 1},
    {ImGuiCol_TitleBgCollapsed, 1},
    {ImGuiCol_MenuBarBg, 1},
    {ImGuiCol_Tab, 1},
    {ImGuiCol_TabUnfocused, 1},
    {ImGuiCol_TableRowBg, 1, 0.0f},
    {ImGuiCol_PopupBg, 2},
    {ImGuiCol_FrameBg, 3},
    {ImGuiCol_Button, 3},
    {ImGuiCol_ResizeGrip, 3},
    {ImGuiCol_TableHeaderBg, 3},
    {ImGuiCol_FrameBgHovered, 4},
    {ImGuiCol_FrameBgActive, 4},
    {ImGuiCol_ButtonHovered, 4},
    {ImGuiCol_HeaderHovered, 4},
    {ImGuiCol_TabHovered, 4},
    {ImGuiCol_Header, 5},
    {ImGuiCol_HeaderActive, 6},
    {ImGuiCol_ButtonActive, 7},
    {ImGuiCol_TableBorderStrong, 9},
    {ImGuiCol_Border, 10},
    {ImGuiCol_ScrollbarGrab, 14},
    {ImGuiCol_TabActive, 15},
    {ImGuiCol_TabUnfocusedActive, 15},
    {ImGuiCol_SeparatorHovered, 16},
    {ImGuiCol_ResizeGripHovered, 16},
    {ImGuiCol_SeparatorActive, 17},
    {ImGuiCol_ResizeGripActive, 17},
    {ImGuiCol_Separator, 18},
    {ImGuiCol_TableBorderLight, 18},
    {ImGuiCol_Text, 19},
    {ImGuiCol_ScrollbarGrabActive, 19},
    {ImGuiCol_SliderGrab, 19, 0.88f},
    {ImGuiCol_SliderGrabActive, 19},
    {ImGuiCol_PlotHistogramHovered, 19},
    {ImGuiCol_TableRowBgAlt, 19, 0.025f},
    {ImGuiCol_TextDisabled, 20},
    {ImGuiCol_ScrollbarGrabHovered, 20},
    {ImGuiCol_CheckMark, 21},
    {ImGuiCol_PlotLines, 21},
    {ImGuiCol_TextSelectedBg, 21, 0.22f},
    {ImGuiCol_DragDropTarget, 21},
    {ImGuiCol_NavHighlight, 21},
    {ImGuiCol_NavWindowingHighlight, 21},
    {ImGuiCol_PlotLinesHovered, 22},
    {ImGuiCol_PlotHistogram, 25},
};
// Compares only the counts, so each style colour must appear exactly once for the table to be
// complete.
static_assert(std::size(kStyleColorRoles) == ImGuiCol_COUNT, "every style colour takes a role");

struct ActiveTheme {
  const Palette* palette = &kDarkPalette;
  bool light = false;
};

// A function-local static, created on first use, so colours can be looked up before any call to
// Apply.
ActiveTheme& Active() {
  static ActiveTheme active;
  return active;
}

// Assigns absolute, unscaled values, so repeated calls do not accumulate. Any scaling already put
// on these sizes is overwritten and has to be applied again.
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

// A role outside the palette gives 0, which is black, instead of reading past the array.
uint32_t GetColor(uint8_t role) {
  return role < kRoleCount ? (*Active().palette)[role] : 0;
}

// The palette stores no alpha, so it comes from the caller. For example, 0xFF8A2A splits into 255,
// 138 and 42, which gives about 1.0, 0.54 and 0.16.
ImVec4 GetColorVec4(uint8_t role, float alpha) {
  const uint32_t color = GetColor(role);
  return {static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
          static_cast<float>(color & 0xFF) / 255.0f, alpha};
}

// ImGui's packed format orders its bytes differently from the palette, so a palette value must not
// be passed to a draw list directly.
uint32_t GetColorU32(uint8_t role, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(GetColorVec4(role, alpha));
}

bool IsLight() {
  return Active().light;
}

void Apply(bool light) {
  ActiveTheme& active = Active();
  active.light = light;
  // The palette has to be switched before the loop below, because GetColorVec4 reads it from the
  // shared state.
  active.palette = light ? &kLightPalette : &kDarkPalette;
  ImGuiStyle& style = ImGui::GetStyle();
  ApplySizes(style);
  for (const StyleColorRole& entry : kStyleColorRoles) {
    style.Colors[entry.color] = GetColorVec4(entry.role, entry.alpha);
  }
}

void ApplyDefault() {
  Apply(false);
}

// Changes only the current style. Apply writes the dimmed value again, so a caller that wants no
// dimming must repeat this after a theme change.
void SetModalDimming(bool dim) {
  ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = GetColorVec4(0, dim ? kModalDimAlpha : 0.0f);
}

}  // namespace gui::theme
