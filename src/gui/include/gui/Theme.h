// The interface palette (33 colour roles in a light and a dark variant), the style sizes, and the interface fonts.
// The active variant is process-wide and only touched on the application thread.
#pragma once

#include <cstdint>
#include <string_view>

struct ImFont;
struct ImVec4;

namespace gui::theme {

inline constexpr uint8_t kRoleCount = 33;

// The active variant's 0x00RRGGBB for a role; roles past the table give black.
uint32_t GetColor(uint8_t role);
ImVec4 GetColorVec4(uint8_t role, float alpha = 1.0f);
// The role as a packed Dear ImGui colour (red in the low byte).
uint32_t GetColorU32(uint8_t role, float alpha = 1.0f);
bool IsLight();

// Makes the variant active and writes the style sizes and every style colour.
void Apply(bool light);
void ApplyDefault();
// The dimming behind modal popups: role 0 at 0.72, or none while a dialog previews its result in the 3D view.
void SetModalDimming(bool dim);

// Positions in the atlas: the first four fonts are these faces at 14 pixels.
enum class FontFace : int32_t { kRegular = 0, kBold = 1, kWordmark = 2, kCode = 3 };
inline constexpr float kWordmarkSize = 28.0f;
// Adds the interface fonts to the current context's atlas and builds it: the regular and bold faces at 14, 16 and
// 20 pixels with the icon glyphs (U+E000 onwards), the wordmark at its own size, the built-in code face. A missing
// font file is logged and replaced by DejaVu Sans.
void LoadFonts();
// The face baked nearest to the size; the wordmark falls back to the bold face, and every face to the current font
// before LoadFonts.
ImFont* Font(FontFace face, float size = 14.0f);
// The width of one line of the text in the face at the current font size.
float TextWidth(std::string_view text, FontFace face = FontFace::kRegular);

}  // namespace gui::theme
