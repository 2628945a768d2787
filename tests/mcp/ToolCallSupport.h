// A tool call taken through the catalogue's check and parser, as the server takes it.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "mcp/ToolCatalogue.h"
#include "mcp/ToolSchemaCheck.h"

namespace mcp::testing {

// The request, or the refusal's text as it follows "Invalid arguments for tool <name>: ".
inline std::expected<ToolRequest, std::string> PrepareCall(std::string_view name, std::string_view arguments) {
  const ToolDescriptor* tool = FindTool(name);
  if (tool == nullptr) return std::unexpected("no tool " + std::string(name));
  auto checked = CheckToolArguments(*tool, nlohmann::json::parse(arguments));
  if (!checked) return std::unexpected(checked.error());
  return PrepareToolRequest(*tool, *checked);
}

}  // namespace mcp::testing
