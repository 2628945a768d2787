// The built-in faces, the font lists, labels and messages, and the process's face cache.
#include "foundation/fonts/FontResolution.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "fonts/detail/BuiltInFontFiles.h"
#include "fonts/detail/BuiltInFonts.h"

namespace fonts {
namespace {

// Turns a font id into a face, a label or an error message. The built-in table supplies ids and
// labels, and an entry's position in it selects the embedded file. Other ids go through one
// process-wide FontCache, which asks InstalledFonts() for the installed list and BuiltInFontData
// for built-in bytes. A null face marks a font as unusable, and BuildTextPolygonsForFont turns
// that into text for the user.
struct BuiltInFont {
  std::string_view id;
  std::string_view label;
};
// In the order of detail::kBuiltInFontFiles.
constexpr std::array<BuiltInFont, 3> kBuiltInFonts{{{"", "Source Sans 3 Regular"},
                                                    {"source-serif-4", "Source Serif 4 Regular"},
                                                    {"source-code-pro", "Source Code Pro Regular"}}};

constexpr std::string_view kSystemPrefix = "system/";

FontCache& ProcessFontCache() {
  // The cache calls this only for an id that is neither cached nor built in, so loading built-in
  // faces does not start a scan of the font folders.
  static FontCache cache([]() -> std::span<const InstalledFont> { return InstalledFonts(); });
  return cache;
}

}  // namespace

namespace detail {

std::optional<std::span<const uint8_t>> BuiltInFontData(std::string_view id) {
  const auto found = std::ranges::find(kBuiltInFonts, id, &BuiltInFont::id);
  if (found == kBuiltInFonts.end()) return std::nullopt;
  // Both tables are paired by index: "source-code-pro" is entry 2 and takes file 2, so reordering
  // one table alone would give an id another font's bytes.
  const std::string_view bytes = kBuiltInFontFiles[size_t(found - kBuiltInFonts.begin())].bytes;
  return std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace detail

const std::vector<FontChoice>& BuiltInFonts() {
  static const std::vector<FontChoice> fonts = [] {
    std::vector<FontChoice> list;
    for (const BuiltInFont& font : kBuiltInFonts) list.push_back({std::string(font.id), std::string(font.label)});
    return list;
  }();
  return fonts;
}

const std::vector<FontChoice>& ChoosableFonts() {
  // The first call may scan the font folders. Later calls return the same list, so a font
  // installed meanwhile does not appear until the program restarts.
  static const std::vector<FontChoice> fonts = [] {
    std::vector<FontChoice> list = BuiltInFonts();
    for (const InstalledFont& font : InstalledFonts()) list.push_back({font.id, font.label});
    return list;
  }();
  return fonts;
}

std::string FontLabel(std::string_view id) {
  if (const auto found = std::ranges::find(kBuiltInFonts, id, &BuiltInFont::id); found != kBuiltInFonts.end()) {
    return std::string(found->label);
  }
  // The label is made from the id alone, so it also works for a font that is not installed:
  // "system/Noto Sans/Bold" gives "Noto Sans Bold". An id with no second slash or an empty family
  // is returned unchanged.
  if (id.starts_with(kSystemPrefix)) {
    const std::string_view rest = id.substr(kSystemPrefix.size());
    const size_t slash = rest.find('/');
    if (slash != std::string_view::npos && slash > 0) {
      return fmt::format("{} {}", rest.substr(0, slash), rest.substr(slash + 1));
    }
  }
  return std::string(id);
}

bool IsListedFont(std::string_view id) {
  const std::vector<FontChoice>& fonts = ChoosableFonts();
  return std::ranges::find(fonts, id, &FontChoice::id) != fonts.end();
}

const FontFace* DefaultFontFace() {
  // The dereference relies on kBuiltInFonts keeping its entry with the empty id.
  static const std::unique_ptr<const FontFace> face = OpenBuiltInFace(*detail::BuiltInFontData(""));
  return face.get();
}

const FontFace* LoadFontFace(std::string_view id) {
  return ProcessFontCache().Load(id);
}

bool IsFontUsable(std::string_view id) {
  return LoadFontFace(id) != nullptr;
}

std::expected<std::vector<TextPolygon>, std::string> BuildTextPolygonsForFont(std::string_view text, double height,
                                                                              double tolerance, std::string_view id) {
  if (const FontFace* face = LoadFontFace(id)) return BuildTextPolygons(text, height, tolerance, *face);
  // FontCache keeps a null result too, so a font that failed to load fails again until the process
  // ends.
  return std::unexpected(
      fmt::format("The font {} {}. Choose another font to edit the text.", FontLabel(id),
                  IsListedFont(id) ? "is damaged and can't be read" : "isn't installed on this computer"));
}

}  // namespace fonts
