// The built-in tools: one constant table row per tool (its kind, label, shortcut key, icon, cursor form, tool-bar
// grouping and factory), the catalogue records built from it once per process, and their registration with a
// session's tool manager.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tools/InputCodes.h"
#include "tools/RegisteredTool.h"
#include "tools/Tool.h"
#include "tools/ToolKind.h"
#include "tools/ToolResult.h"
#include "tools/Tools.h"

namespace tools {

class PaintSource;
class SunPreview;

// What the factories receive; both outlive the tools. Null until the session passes them.
struct ToolServices {
  PaintSource* paint = nullptr;
  SunPreview* sun = nullptr;
};

using ToolFactory = std::unique_ptr<Tool> (*)(const ToolServices& services);

// For the tools built without arguments.
template <typename T>
std::unique_ptr<Tool> MakeTool(const ToolServices&) {
  return std::make_unique<T>();
}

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

struct ToolInfo {
  ToolKind kind = ToolKind::kNone;
  std::string label;
  std::string shortcut;
  bool listed = false;
  ToolImageView icon;
  ToolImageView cursor;
  int32_t order = 0;
  bool group_start = false;
};

// "+", "-", "Space" and the upper-case letters; empty for every other key.
std::string_view ShortcutText(Key key);
// Built on the first call, concurrent first callers waiting for it, and kept for the life of the process.
const std::array<ToolInfo, kBuiltinToolCount>& ToolCatalog();
// Everything but the tool, which Tools::Register adds.
RegisteredTool MakeRegistration(const ToolInfo& info);
// Creates and registers every built tool in table order; a factory that returns no tool (its service missing)
// registers nothing. The first failing registration is returned at once; the
// tools registered before it stay. Nothing is selected.
ToolVoidResult RegisterBuiltinTools(Tools& tools, const ToolServices& services = {});
// The tool of a plain letter or Space key; none for every other key.
ToolKind ToolForShortcutKey(Key key);

}  // namespace tools
