// One button of the tool bar: a registered tool with its label, shortcut and images.
#pragma once

#include <string>

#include "tools/ToolImageView.h"
#include "tools/ToolKind.h"

namespace application {

struct ToolEntryPresentation {
  tools::ToolKind kind = tools::ToolKind::kNone;
  std::string label;
  std::string shortcut;
  bool selected = false;
  // The registered tool's images; their pixels belong to the tool table.
  tools::ToolImageView icon;
  tools::ToolImageView cursor;
  bool group_start = false;
};

}  // namespace application
