// Label measuring over the default font with stb_truetype (whose implementation the system's libstb holds).
#include "drawing/MeasureLabel.h"

#include <stb_truetype.h>

#include <algorithm>
#include <optional>
#include <string>

#include "foundation/files/WholeFile.h"

namespace fonts {

namespace {

constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char32_t kReplacementCharacter = 0xFFFD;

struct LoadedFont {
  std::string bytes;  // stb_truetype reads the font in place: keep it alive with the info
  stbtt_fontinfo info{};
};

// Loaded once on first use; nothing when the file is missing or not a font.
const LoadedFont* DefaultFont() {
  static const std::optional<LoadedFont> font = []() -> std::optional<LoadedFont> {
    LoadedFont loaded;
    loaded.bytes = ReadFileToString(kDefaultFontPath);
    if (loaded.bytes.empty()) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(loaded.bytes.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || stbtt_InitFont(&loaded.info, data, offset) == 0) return std::nullopt;
    return loaded;
  }();
  // The info points into `bytes`, which the optional keeps in place for the process's lifetime.
  return font ? &*font : nullptr;
}

// The code point at `at`, advancing `at`; a malformed sequence yields the replacement character and skips one byte.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = lead <= 0xEF ? 3 : 0;
    value = lead & 0x0F;
  } else if (lead >= 0xC2) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0x80) {
    length = 0;
  }
  if (length == 0 || length > text.size() - at) {
    ++at;
    return lead < 0x80 ? lead : kReplacementCharacter;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if ((byte & 0xC0) != 0x80) {
      ++at;
      return kReplacementCharacter;
    }
    value = (value << 6) | (byte & 0x3F);
  }
  at += length;
  return value;
}

}  // namespace

LabelSize MeasureLabel(std::string_view label, float font_size, std::string_view /*font_family*/) {
  const LoadedFont* font = DefaultFont();
  float scale = 0;
  float line_height = 0;
  if (font != nullptr) {
    scale = stbtt_ScaleForPixelHeight(&font->info, font_size);
    int ascent = 0, descent = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &line_gap);
    line_height = static_cast<float>(ascent - descent + line_gap) * scale;
  } else {
    line_height = font_size;
  }

  float widest = 0;
  float line_width = 0;
  int previous_glyph = 0;
  int line_breaks = 0;
  for (size_t at = 0; at < label.size();) {
    const char32_t code_point = NextCodePoint(label, at);
    if (code_point == U'\n') {
      ++line_breaks;
      line_width = 0;
      previous_glyph = 0;
      continue;
    }
    if (font == nullptr) continue;
    const int glyph = stbtt_FindGlyphIndex(&font->info, static_cast<int>(code_point));
    int advance = 0, left_bearing = 0;
    stbtt_GetGlyphHMetrics(&font->info, glyph, &advance, &left_bearing);
    const int kern = previous_glyph != 0 ? stbtt_GetGlyphKernAdvance(&font->info, previous_glyph, glyph) : 0;
    line_width += static_cast<float>(advance + kern) * scale;
    widest = std::max(widest, line_width);
    previous_glyph = glyph;
  }
  return LabelSize{widest, font_size + static_cast<float>(line_breaks) * line_height};
}

}  // namespace fonts
