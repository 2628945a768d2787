// The interface fonts of the theme: which files, which sizes, and the lookup by face and size.
#include <imgui.h>
#include <spdlog/spdlog.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <span>
#include <vector>

#include "detail/IconGlyphs.h"
#include "gui/theme/Theme.h"

namespace gui::theme {
namespace {

constexpr float kTextSizes[] = {14.0f, 16.0f, 20.0f, 24.0f};
constexpr float kCodeSize = 14.0f;
constexpr char kRegularFile[] = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
constexpr char kBoldFile[] = "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf";
constexpr char kWordmarkFile[] = "/usr/share/fonts/truetype/manrope/Manrope-Light.ttf";
constexpr char kFallbackFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kCodeFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Latin text with Latin Extended-A and -B (every city name of the Sun panel), the punctuation the bars draw, the
// arrow before a tool's reading of a typed value and the minus sign of negative offsets; the private-use area is
// left to the icon glyphs.
constexpr ImWchar kTextRanges[] = {0x0020, 0x024F, 0x2010, 0x2044, 0x2192, 0x2192, 0x2212, 0x2212, 0};
// The status bar's tick, which the text faces may lack.
constexpr ImWchar kTickRange[] = {0x2713, 0x2713, 0};
// Code: Latin, Greek, Cyrillic, punctuation, arrows, mathematical operators, box drawing and the replacement
// character, which stands in for code points the atlas lacks.
constexpr ImWchar kCodeRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F,
                                   0x2190, 0x22FF, 0x2500, 0x257F, 0xFFFD, 0xFFFD, 0};
// The letters of the wordmark only.
constexpr ImWchar kWordmarkRanges[] = {'a', 'a', 'e', 'e', 'l', 'l', 'q', 'r', 'u', 'v', 0};

struct BakedFont {
  FontFace face;
  // The design size; the font is baked at it times the content scale.
  float size;
  ImFont* font;
};

std::vector<BakedFont>& Baked() {
  static std::vector<BakedFont> baked;
  return baked;
}

const char* Existing(const char* file) {
  if (std::filesystem::exists(file)) return file;
  spdlog::warn("Font file {} is missing; using DejaVu Sans instead.", file);
  return std::filesystem::exists(kFallbackFile) ? kFallbackFile : nullptr;
}

ImFont* AddFile(ImFontAtlas& atlas, const char* file, float size, const ImWchar* ranges) {
  if (file == nullptr) {
    ImFontConfig config;
    config.SizePixels = size;
    return atlas.AddFontDefault(&config);
  }
  return atlas.AddFontFromFileTTF(file, size, nullptr, ranges);
}

}  // namespace

void LoadFonts() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  std::vector<BakedFont>& baked = Baked();
  baked.clear();
  const char* regular = Existing(kRegularFile);
  const char* bold = Existing(kBoldFile);
  const char* wordmark = Existing(kWordmarkFile);
  const char* tick = std::filesystem::exists(kFallbackFile) ? kFallbackFile : nullptr;
  std::vector<int> glyph_rectangles;
  auto add_text_face = [&](FontFace face, const char* file, float size) {
    const float pixels = Scaled(size);
    ImFont* font = AddFile(atlas, file, pixels, kTextRanges);
    if (tick != nullptr) {
      ImFontConfig merge;
      merge.MergeMode = true;
      atlas.AddFontFromFileTTF(tick, pixels, &merge, kTickRange);
    }
    const std::vector<int> reserved = detail::ReserveIconGlyphs(atlas, *font, pixels);
    glyph_rectangles.insert(glyph_rectangles.end(), reserved.begin(), reserved.end());
    baked.push_back({face, size, font});
  };
  // The first four positions are the four faces, in face order.
  add_text_face(FontFace::kRegular, regular, kTextSizes[0]);
  add_text_face(FontFace::kBold, bold, kTextSizes[0]);
  baked.push_back(
      {FontFace::kWordmark, kWordmarkSize, AddFile(atlas, wordmark, Scaled(kWordmarkSize), kWordmarkRanges)});
  // A code point the atlas lacks draws as the replacement character, in the same cell width.
  baked.push_back({FontFace::kCode, kCodeSize, AddFile(atlas, Existing(kCodeFile), Scaled(kCodeSize), kCodeRanges)});
  for (const float size : std::span(kTextSizes).subspan(1)) {
    add_text_face(FontFace::kRegular, regular, size);
    add_text_face(FontFace::kBold, bold, size);
  }
  atlas.Build();
  detail::PaintIconGlyphs(atlas, glyph_rectangles);
}

ImFont* Font(FontFace face, float size) {
  const ImVector<ImFont*>& loaded = ImGui::GetIO().Fonts->Fonts;
  const BakedFont* nearest = nullptr;
  for (const BakedFont& font : Baked()) {
    if (font.face != face || !loaded.contains(font.font)) continue;
    if (nearest == nullptr || std::abs(font.size - size) < std::abs(nearest->size - size)) nearest = &font;
  }
  if (nearest != nullptr) return nearest->font;
  // A font of an earlier context is gone with its atlas.
  return face == FontFace::kWordmark ? Font(FontFace::kBold, size) : ImGui::GetFont();
}

float TextWidth(std::string_view text, FontFace face) {
  ImFont* font = face == FontFace::kRegular ? ImGui::GetFont() : Font(face);
  return font->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace gui::theme
