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

// The entry count of the CFF INDEX at `offset` of `cff`, or nothing unless its header, offset array and data lie
// inside the table and its last offset is not zero (an empty INDEX of two bytes counts 0).
std::optional<uint32_t> CheckCffIndex(std::span<const uint8_t> cff, uint64_t offset);

// Whether what stb_truetype reads of a CFF table beyond the leading INDEX structures lies inside it: the Top DICT,
// the CharStrings INDEX (at least `glyphCount` entries), the font DICTs with their selector and every Private DICT
// with its subroutines; whether each DICT holds only operands the library can read; and whether every glyph program,
// run as the library runs it, keeps its hint masks inside the program or subroutine holding them and ends within a
// bounded number of steps.
bool CheckCffOutlines(std::span<const uint8_t> cff, uint32_t glyphCount);

struct FontNames {
  std::string family;
  std::string style;
  friend bool operator==(const FontNames&, const FontNames&) = default;
};

// The family and style of a name table, preferring the typographic names and English (United States) Windows
// records; the style is "Regular" when the table has none. Nothing for a truncated table or one without a family.
std::optional<FontNames> ReadFontNames(std::span<const uint8_t> nameTable);

}  // namespace fonts
