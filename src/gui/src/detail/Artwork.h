// The interface's own vector artwork, carried inside the program: the built-in icons, the glyphs of the interface
// fonts (U+E000 onwards, in code-point order) and the cursors the window system lacks.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace gui::detail {

struct ArtworkDocument {
  std::string_view name;  // "icons/…", "glyphs/…" or "cursors/…"
  std::string_view text;  // the SVG document
};

inline constexpr size_t kBuiltinIconCount = 11;
inline constexpr size_t kIconGlyphCount = 26;
inline constexpr size_t kCursorArtworkCount = 4;
// The icons, then the glyphs, then the cursors.
extern const std::array<ArtworkDocument, kBuiltinIconCount + kIconGlyphCount + kCursorArtworkCount> kArtwork;

inline std::span<const ArtworkDocument> BuiltinIcons() {
  return std::span(kArtwork).first(kBuiltinIconCount);
}
inline std::span<const ArtworkDocument> IconGlyphs() {
  return std::span(kArtwork).subspan(kBuiltinIconCount, kIconGlyphCount);
}
inline std::span<const ArtworkDocument> CursorArtwork() {
  return std::span(kArtwork).last(kCursorArtworkCount);
}

}  // namespace gui::detail
