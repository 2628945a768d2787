// The tools an automation client lists and calls: one record each, in the fixed catalogue order, and the lookups
// that the protocol server and the bridge make over them.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/Mode.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolRequest.h"

namespace mcp {

// What a finished request's report carries besides its own outcome.
struct ToolResultParts {
  // A screenshot of the rendered frame; the initial value of the request's capture flag.
  bool capture = false;
  // The current camera, also when it did not move.
  bool camera = false;
  // The recording status, also when the frame captured nothing.
  bool recording = false;
};

// Fills the request from the checked arguments, or says why they cannot be carried out.
using ToolArgumentParser = std::expected<void, std::string> (*)(const ToolArguments&, ToolRequest&);
// Answers a call at once with a text.
using ToolAnswer = std::string (*)(const ToolArguments&);

// Exactly one of parse and answer is set; kind is present with parse.
struct ToolDescriptor {
  std::string name;
  std::string description;
  nlohmann::json input_schema;
  // Offered only in agent mode.
  bool agent_only = false;
  std::optional<ToolRequestKind> kind;
  ToolArgumentParser parse = nullptr;
  ToolAnswer answer = nullptr;
  ToolResultParts result;
};

// The 24 tools in catalogue order, built on first use.
[[nodiscard]] const std::vector<ToolDescriptor>& ToolDescriptors();
[[nodiscard]] bool IsOffered(const ToolDescriptor& tool, Mode mode);
// The tool with exactly this name, or null.
[[nodiscard]] const ToolDescriptor* FindTool(std::string_view name);
// The "tools" array of tools/list: the tools offered in the mode, each with its output schema when it has a kind.
[[nodiscard]] nlohmann::json ListTools(Mode mode);
// The refusal of a name that the mode does not offer.
[[nodiscard]] std::string UnknownToolMessage(std::string_view name, Mode mode);
// The request for a call of a tool that has a parser, from arguments its schema accepted.
[[nodiscard]] std::expected<ToolRequest, std::string> PrepareToolRequest(const ToolDescriptor& tool,
                                                                         const nlohmann::json& arguments);
// The result parts of the first tool with this kind; all false for none.
[[nodiscard]] ToolResultParts ToolResultPartsFor(ToolRequestKind kind);

}  // namespace mcp
