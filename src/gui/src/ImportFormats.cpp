// The Import dialog's filter text.
#include "gui/ImportFormats.h"

#include <vector>

#include "application/imports/ImportFormats.h"

namespace gui {

// Lists one "Models" group with the extensions of every format, then one group per format, so
// "stl" and "obj" formats give "Models{.stl,.obj}" followed by "," and each label with its own
// braces.
std::string ImportDialogFilter() {
  const std::vector<application::ImportFormat> formats = application::ImportFormats();
  std::vector<std::string> all;
  for (const application::ImportFormat& format : formats)
    all.insert(all.end(), format.extensions.begin(), format.extensions.end());
  std::string filter = "Models{" + JoinFileExtensions(all) + "}";
  for (const application::ImportFormat& format : formats)
    filter += "," + format.label + "{" + JoinFileExtensions(format.extensions) + "}";
  return filter;
}

// Extensions come without their dot: {"stl", "obj"} becomes ".stl,.obj", and an empty span gives
// an empty string.
std::string JoinFileExtensions(std::span<const std::string> extensions) {
  std::string joined;
  for (const std::string& extension : extensions) joined += (joined.empty() ? "." : ",.") + extension;
  return joined;
}

}  // namespace gui
