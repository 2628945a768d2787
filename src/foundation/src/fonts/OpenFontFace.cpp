// Opening faces with stb_truetype: the program's own data as it is, untrusted files only after their checks.
#include <stb/stb_truetype.h>

#include <algorithm>

#include "foundation/fonts/FontFace.h"
#include "foundation/fonts/FontReader.h"

namespace fonts {
namespace {

// Opens the face at `offset` of `data` and reads its line metrics; false when the library refuses it or the ascent
// is not above the descent.
bool InitFace(FontFace& face, const uint8_t* data, int offset) {
  if (offset < 0 || stbtt_InitFont(&face.info, data, offset) == 0) return false;
  stbtt_GetFontVMetrics(&face.info, &face.ascent, &face.descent, &face.lineGap);
  return face.ascent > face.descent;
}

// Cuts a buffer the library derived from the CFF table to the table's end; false when it starts outside the table.
bool BoundToTable(stbtt__buf& buffer, std::span<const uint8_t> cff) {
  if (buffer.size == 0) return true;
  const uint8_t* start = buffer.data;
  if (start < cff.data() || start >= cff.data() + cff.size()) return false;
  buffer.size = int(std::min<std::ptrdiff_t>(buffer.size, cff.data() + cff.size() - start));
  buffer.cursor = std::min(buffer.cursor, buffer.size);
  return true;
}

}  // namespace

std::unique_ptr<const FontFace> OpenBuiltInFace(std::span<const uint8_t> data) {
  auto face = std::make_unique<FontFace>();
  if (!InitFace(*face, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) return nullptr;
  return face;
}

std::unique_ptr<const FontFace> OpenInstalledFace(std::vector<uint8_t> bytes, uint32_t faceIndex) {
  const auto checked = ValidateFace(bytes, faceIndex);
  if (!checked) return nullptr;
  if (!checked->cff.empty() && !CheckCffOutlines(checked->cff, checked->glyphCount)) return nullptr;
  auto face = std::make_unique<FontFace>();
  face->bytes = std::move(bytes);  // the heap block, which `checked->cff` points into, stays where it is
  const uint8_t* data = face->bytes.data();
  if (!InitFace(*face, data, stbtt_GetFontOffsetForIndex(data, int(faceIndex)))) return nullptr;
  face->info.gpos = 0;
  if (!checked->hasKerning) face->info.kern = 0;
  if (!checked->cff.empty()) {
    stbtt_fontinfo& info = face->info;
    for (stbtt__buf* buffer :
         {&info.cff, &info.charstrings, &info.gsubrs, &info.subrs, &info.fontdicts, &info.fdselect})
      if (!BoundToTable(*buffer, checked->cff)) return nullptr;
  }
  return face;
}

}  // namespace fonts
