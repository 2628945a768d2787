// A loaded font face: the stb_truetype font info over the face's bytes and the line metrics of its hhea table.
#pragma once

#include <stb/stb_truetype.h>

#include <cstdint>
#include <vector>

namespace fonts {

// Once loaded a face never changes and lives until the process ends, so its address may serve as a key.
struct FontFace {
  std::vector<uint8_t> bytes;  // the font file of an installed face; empty when `info` reads the program's own data
  stbtt_fontinfo info{};
  int ascent = 0;   // font units above the baseline
  int descent = 0;  // negative below the baseline; always below `ascent`
  int lineGap = 0;
};

}  // namespace fonts
