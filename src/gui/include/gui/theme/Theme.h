// The interface palette (33 colour roles in a light and a dark variant), the style sizes, and the interface fonts.
// The active variant is process-wide and only touched on the application thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/theme/ThemeMode.h"

struct ImFont;
struct ImVec2;
struct ImVec4;

namespace gui::theme {

using ThemeMode = ::theme::ThemeMode;

// The palette's colour roles; each has a light and a dark value.
enum class Role : uint8_t {
  kBackdrop = 0,  // the deepest ground: modal dimming, input wells
  kWindow = 1,    // windows, panels and bars
  kPopup = 2,     // popups and floating boxes
  kControl = 3,   // buttons and fields at rest
  kControlHovered = 4,
  kSelected = 5,  // the current item of a list or switch
  kSelectedActive = 6,
  kControlPressed = 7,
  kTextStrong = 8,
  kBorderQuiet = 9,  // borders of cards and boxes
  kBorder = 10,      // window and field borders
  kToolButton = 11,  // tool bar buttons
  kToolButtonHovered = 12,
  kToolIconSelected = 13,  // the selected tool's icon
  kScrollbarGrab = 14,
  kTabActive = 15,
  kSeparatorHovered = 16,
  kSeparatorActive = 17,
  kSeparator = 18,
  kText = 19,
  kTextMuted = 20,     // secondary text, hints, disabled labels
  kAccent = 21,        // the highlight colour: ticks, focus, active steps
  kAccentStrong = 22,  // accent text and hovered accents
  kOnAccent = 23,      // text over an accent fill
  kAccentTint = 24,    // a faint accent fill
  kWarning = 25,
  kSuccess = 26,
  kError = 27,
  kNeutralLight = 28,  // fixed greys, the same in both variants
  kNeutralDark = 29,
  kBrand = 30,  // the brand colours of the logo, the same in both variants
  kBrandLight = 31,
  kBrandDark = 32,
};
inline constexpr uint8_t kRoleCount = static_cast<uint8_t>(Role::kBrandDark) + 1;

// The active variant's 0x00RRGGBB for a role; roles past the table give black.
uint32_t GetColor(Role role);
ImVec4 GetColorVec4(Role role, float alpha = 1.0f);
// The role as a packed Dear ImGui colour (red in the low byte).
uint32_t GetColorU32(Role role, float alpha = 1.0f);
bool IsLight();

// The display's content scale: 1 on a standard display, 2 at 192 dpi. The fonts are baked and the style's sizes
// set at their design sizes times it, and the fixed sizes of the bars, the column and the panels follow.
float ContentScale();
// Makes the scale current; the fonts are loaded and the theme applied again for it to show.
void SetContentScale(float scale);
// A design size in interface pixels at the current content scale.
float Scaled(float size);
ImVec2 Scaled(const ImVec2& size);

// Makes the variant active and writes the style sizes (at the content scale) and every style colour.
void Apply(bool light);
void ApplyDefault();
// The dimming behind modal popups: the backdrop at 0.72, or none while a dialog previews its result in the 3D view.
void SetModalDimming(bool dim);

// Positions in the atlas: the first four fonts are these faces at 14 pixels.
enum class FontFace : int32_t { kRegular = 0, kBold = 1, kWordmark = 2, kCode = 3 };
// The About window's logo sets its letters at about this size.
inline constexpr float kWordmarkSize = 80.0f;
// Adds the interface fonts to the current context's atlas and builds it: the regular and bold faces at 14, 16, 20
// and 24 pixels with the icon glyphs (U+E000 onwards), the wordmark at its own size, the built-in code face, each
// baked at its size times the content scale. A missing font file is logged and replaced by DejaVu Sans.
void LoadFonts();
// The face baked nearest to the size (a design size, before the content scale); the wordmark falls back to the
// bold face, and every face to the current font before LoadFonts.
ImFont* Font(FontFace face, float size = 14.0f);
// The width of one line of the text in the face at the current font size.
float TextWidth(std::string_view text, FontFace face = FontFace::kRegular);

}  // namespace gui::theme
