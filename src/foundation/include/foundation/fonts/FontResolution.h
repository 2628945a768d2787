// Font ids to faces: the built-in faces, the lists of fonts to choose from, the user's names for ids, the cache of
// loaded faces and the polygons of a text in the font of an id.
//
// An id is "" (the default face, Source Sans 3 Regular), "source-serif-4", "source-code-pro", or "system/" + family +
// "/" + style for an installed face.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fonts/FontFace.h"
#include "foundation/fonts/InstalledFonts.h"
#include "foundation/fonts/TextOutlines.h"

namespace fonts {

struct FontChoice {
  std::string id;
  std::string label;  // what the user sees
  friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// The three built-in faces, the default first.
const std::vector<FontChoice>& BuiltInFonts();
// The built-in faces, then the installed ones in the order of InstalledFonts. Built on first use.
const std::vector<FontChoice>& ChoosableFonts();

// The label of a built-in id; family, a space and style for an installed id; otherwise the id itself.
std::string FontLabel(std::string_view id);
// Whether the id is in the choosable list (the empty id is).
bool IsListedFont(std::string_view id);

// The built-in Source Sans 3 Regular face, opened on first use; never null.
const FontFace* DefaultFontFace();

// Faces by id, each opened once: a face that failed stays failed and a loaded one stays loaded. One mutex guards the
// whole lookup, reading and checking a file included, so two threads asking for one id open it once.
class FontCache {
 public:
  // `installed` gives the installed-font list; it is asked on the first lookup that needs it.
  explicit FontCache(std::function<std::span<const InstalledFont>()> installed);

  // The face of a built-in or installed id ("" gives DefaultFontFace without entering the cache); null when the id
  // names no usable face.
  const FontFace* Load(std::string_view id);

 private:
  std::function<std::span<const InstalledFont>()> installed_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<const FontFace>, std::less<>> faces_;  // null: the id failed
};

// The face of an id through the process's cache over InstalledFonts ("" gives DefaultFontFace); null when it cannot
// be used.
const FontFace* LoadFontFace(std::string_view id);
bool IsFontUsable(std::string_view id);

// BuildTextPolygons in the face of `id`, or the message that asks the user to choose another font.
std::expected<std::vector<TextPolygon>, std::string> BuildTextPolygonsForFont(std::string_view text, double height,
                                                                              double tolerance, std::string_view id);

}  // namespace fonts
