// The built-in tools: the catalogue records built once per process from the constant table (tools/ToolTable.h),
// and their registration with a session's tool manager.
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
#include "tools/ToolTable.h"
#include "tools/Tools.h"

namespace tools {

// For the tools built without arguments.
template <typename T>
std::unique_ptr<Tool> MakeTool(const ToolServices&) {
  return std::make_unique<T>();
}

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
