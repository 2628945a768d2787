// Small widgets shared by the bars, panels and dialogs: texts in tones, headings and separators, styled buttons,
// tabs, the progress bar, a disabled scope, the logo mark and the square tool button. Texts are drawn as given,
// never used as formats.
#pragma once

#include <imgui.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gui {

// Normal uses the style's text colour; any value past Warning draws as Error.
enum class Tone : int32_t { kNormal = 0, kMuted = 1, kSuccess = 2, kWarning = 3, kError = 4 };
enum class ButtonStyle : int32_t { kNormal = 0, kPrimary = 1 };

// Wrapped at the window's right edge.
void ToneText(std::string_view text, Tone tone);
// Unwrapped, in the bold face at the current size.
void BoldText(std::string_view text);
// A full-width rule; with a title, the title set into the rule.
void SectionSeparator(std::string_view title);
void SectionSpacing();
// The tooltip of the widget drawn last, while it is hovered.
void SetItemTooltip(std::string_view text);
// A collapsible bold heading over the available width; true while open. Dear ImGui remembers the folding per id.
bool SectionHeader(const char* title, bool open_by_default);
bool BeginTabs(const char* id);
// True for the selected tab; EndTab only then.
bool BeginTab(const char* title);
void EndTab();
// Only after BeginTabs returned true.
void EndTabs();
// The fraction clamped to 0..1 over the available width; an empty text shows the percentage.
void ProgressBar(float fraction, const std::string& text);

// A size component of 0 fits the label. True in the frame the button is clicked.
bool StyledButton(const char* label, ButtonStyle style, ImVec2 size = {0, 0});
// Pushes the four colours of the primary style; the caller pops four colours.
void PushPrimaryButtonColors();

// Greys out and disables what follows while the flag is set; scopes nest.
void BeginDisabledIf(bool disabled);
void EndDisabledIf();

// Fills one polygon as a fan from its first point and, with a stroke above 0, outlines it with round joins.
void DrawLogoShape(ImDrawList& draw_list, std::span<const ImVec2> points, ImVec2 position, float scale, float stroke,
                   ImU32 color);
// The program's mark with its design origin at the position; the design box is 512 units square.
void DrawLogoMark(ImDrawList& draw_list, ImVec2 position, float scale);

// The mark and the wordmark, `width` pixels wide from the position; returns the height to reserve.
float DrawLogo(ImDrawList& draw_list, ImVec2 position, float width);
enum class LinkClick { kNone, kOpened, kFailed };
// Accent text that opens the address in the browser when clicked, with the hand cursor and the address as tooltip.
// Tells, in the frame it is clicked, whether the browser could be started.
LinkClick TextLink(const char* label, std::string_view address);

// The side of the icon an IconButton draws, in design pixels.
inline constexpr float kIconButtonIconSize = 24.0f;
// The 40-pixel square tool button: the icon (or "?" without one) tinted by state, and the accent bar under it
// while selected. True in the frame it is clicked.
bool IconButton(const char* id, std::optional<ImTextureID> icon, bool selected, bool enabled);

}  // namespace gui
