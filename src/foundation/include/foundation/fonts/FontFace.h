// A loaded font face: the stb_truetype font info over the face's bytes and the line metrics of its hhea table.
#pragma once

#include <stb/stb_truetype.h>

#include <cstdint>
#include <memory>
#include <span>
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

// A face of the program's own data, which must outlive it. Nothing when stb_truetype refuses it or its ascent is not
// above its descent. Kerning is left as the library finds it.
std::unique_ptr<const FontFace> OpenBuiltInFace(std::span<const uint8_t> data);

// A face of an untrusted font file: it must pass ValidateFace and, for CFF outlines, CheckCffOutlines before
// stb_truetype opens it. Kerning comes from the kern table alone and only when its pairs lie inside it; the CFF
// buffers the library derives are bounded by the CFF table.
std::unique_ptr<const FontFace> OpenInstalledFace(std::vector<uint8_t> bytes, uint32_t faceIndex);

}  // namespace fonts
