// Checking a font face before stb_truetype reads it, and reading a face's family and style names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fonts {

// What a face that passed the checks holds.
struct FaceInfo {
  std::span<const uint8_t> cff;  // the whole CFF table of a face without glyf; empty for TrueType outlines
  uint32_t glyphCount = 0;       // 1 to 65,535
  bool hasKerning = false;       // the kern table's first pair array lies inside the table
};

// Walks every structure of face `faceIndex` that stb_truetype reads (table directory, head, hhea, maxp, hmtx, cmap
// subtables, loca, every glyph and the component graph, or the CFF framing) and returns nothing unless each read
// lies inside the file and its table. The span in `cff` points into `file`.
std::optional<FaceInfo> ValidateFace(std::span<const uint8_t> file, uint32_t faceIndex);

struct FontNames {
  std::string family;
  std::string style;
  friend bool operator==(const FontNames&, const FontNames&) = default;
};

// The family and style of a name table, preferring the typographic names and English (United States) Windows
// records; the style is "Regular" when the table has none. Nothing for a truncated table or one without a family.
std::optional<FontNames> ReadFontNames(std::span<const uint8_t> nameTable);

}  // namespace fonts
