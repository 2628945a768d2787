// Running a CFF face's glyph programs the way stb_truetype runs them, without drawing, to find the ones it cannot
// run safely.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fonts::detail {

// Entry `entry` of an INDEX that passed CheckCffIndex, or an empty span when the INDEX has no such entry or the
// entry's offsets leave the INDEX (where the library reads an empty entry too).
std::span<const uint8_t> CffIndexEntry(std::span<const uint8_t> index, int64_t entry);

struct CffPrograms {
  std::span<const uint8_t> charstrings;  // INDEX, checked
  std::span<const uint8_t> globalSubrs;  // INDEX, checked; empty when there are none
  std::span<const uint8_t> localSubrs;   // INDEX of the Top DICT's Private DICT, checked; empty when there are none
  // For a CID-keyed face: the local subroutines INDEX of each font DICT and each glyph's font DICT.
  std::vector<std::span<const uint8_t>> fontDictSubrs;
  std::vector<uint8_t> glyphFontDicts;
};

// Whether every glyph below `glyphCount` runs without a hint mask reaching past the end of the program or
// subroutine that holds it (the library asserts on that), and within a bounded number of steps.
bool CharstringsRunSafely(const CffPrograms& programs, uint32_t glyphCount);

}  // namespace fonts::detail
