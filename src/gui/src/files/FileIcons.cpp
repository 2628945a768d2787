// The icon glyph the file browser shows for a file extension.
#include "files/detail/FileIcons.h"

#include "foundation/text/AsciiCase.h"

namespace gui::detail {

const char* FileIconForExtension(std::string_view extension) {
  const std::string lower = AsciiLower(extension);
  if (lower == ".js" || lower == ".mjs" || lower == ".ts") return icons::kScript;
  if (lower == ".skp" || lower == ".qrvl") return icons::kModel;
  if (lower == ".png" || lower == ".jpg" || lower == ".jpeg") return icons::kImage;
  return icons::kFile;
}

}  // namespace gui::detail
