// The vector artwork of the tool cursors, carried inside the program: a crosshair and the tool icons.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "foundation/image/Svg.h"

namespace tools {

struct CursorDocument {
  std::string_view name;  // "cursors/crosshair" or "icons/" + icon name
  std::string_view text;  // the SVG document
};

inline constexpr size_t kCursorDocumentCount = 29;
// The crosshair first, then the icons by name.
extern const std::array<CursorDocument, kCursorDocumentCount> kCursorDocuments;

// The entry of that exact name, or kCursorDocuments.end().
[[nodiscard]] const CursorDocument* FindCursorDocument(std::string_view name);

// The parsed document; an absent name reads as empty text. The documents are part of the program, so one that
// does not parse is a defect of the build and aborts the process.
[[nodiscard]] image::SvgDocument LoadCursorDocument(std::string_view name);

}  // namespace tools
