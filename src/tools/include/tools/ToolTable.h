// The built-in tools' constant table, one row per tool: its kind, label, shortcut key, icon, cursor form, tool-bar
// grouping and factory. Light enough for the interface, which reads the icons and cursors from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "tools/InputCodes.h"
#include "tools/ToolKind.h"

namespace tools {

class Tool;
class PaintSource;
class SunPreview;

// What the factories receive; both outlive the tools. Null until the session passes them.
struct ToolServices {
  PaintSource* paint = nullptr;
  SunPreview* sun = nullptr;
};

using ToolFactory = std::unique_ptr<Tool> (*)(const ToolServices& services);

enum class CursorForm : int32_t {
  kNoCursor = 0,
  // Drawn from the tool's icon, with the row's hotspot in icon units.
  kIcon = 1,
  // The crosshair combined with the tool's icon.
  kCrosshair = 2,
};

struct ToolSpec {
  ToolKind kind = ToolKind::kNone;
  std::string_view label;
  Key default_key = Key::kNone;
  // The icon document is "icons/" followed by it.
  std::string_view icon;
  CursorForm cursor = CursorForm::kNoCursor;
  double hotspot_x = 0;
  double hotspot_y = 0;
  // Null while the tool is not built yet: the row stays in the catalogue but registers nothing.
  ToolFactory factory = nullptr;
  // A separator precedes the tool in the tool bar.
  bool group_start = false;
  bool listed = true;
};

inline constexpr size_t kBuiltinToolCount = 37;

// In tool-bar order, the sort key of the tool lists.
extern const std::array<ToolSpec, kBuiltinToolCount> kToolTable;

}  // namespace tools
