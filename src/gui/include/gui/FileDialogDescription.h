// How each kind of file dialog is shown: its title, filter, confirm button, default extension and whether it asks
// before replacing a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gui/FileDialogTypes.h"

namespace gui {

// The file browser's two ways of showing a folder.
enum class ViewMode : int32_t { kList = 0, kThumbnails = 1 };

struct FileDialogDescription {
  std::string title;
  // In the file browser's syntax: "Label{.ext,.ext},Label{.ext}"; ".*" matches every file.
  std::string filter;
  std::string confirmLabel;
  // With its dot.
  std::optional<std::string> defaultExtension;
  bool confirmOverwrite = false;
};

[[nodiscard]] FileDialogDescription DescribeFileDialog(const FileDialogRequest& request);

}  // namespace gui
