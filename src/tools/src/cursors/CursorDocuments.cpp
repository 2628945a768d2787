// Finding and loading the compiled-in SVG documents of the tool cursors.
#include "tools/CursorDocuments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tools {

// An unknown name yields the end of kCursorDocuments, not null, so compare with that before
// dereferencing.
const CursorDocument* FindCursorDocument(std::string_view name) {
  return std::ranges::find(kCursorDocuments, name, &CursorDocument::name);
}

image::SvgDocument LoadCursorDocument(std::string_view name) {
  const CursorDocument* entry = FindCursorDocument(name);
  auto document = image::ParseSvg(entry == kCursorDocuments.end() ? std::string_view() : entry->text);
  if (!document) {
    std::fprintf(stderr, "The cursor artwork \"%.*s\" does not load: %s\n", static_cast<int>(name.size()), name.data(),
                 document.error().c_str());
    // Artwork that does not parse ends the process, which is why callers get a plain document and
    // have no error to handle.
    std::abort();
  }
  return std::move(*document);
}

}  // namespace tools
