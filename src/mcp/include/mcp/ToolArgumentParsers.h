// The parsers that turn a tool call's checked arguments into its request, one per group of tools. The key tool's
// parser is with the chords (mcp/KeyChords.h).
#pragma once

#include <expected>
#include <initializer_list>
#include <string>
#include <utility>

#include "mcp/ToolArguments.h"
#include "mcp/ToolRequest.h"

namespace mcp {

using ParseResult = std::expected<void, std::string>;

// Reads each named argument as a single-precision value, in order, stopping at the first one whose magnitude no
// float holds; the ones before it are stored.
ParseResult ReadFloatArguments(const ToolArguments& arguments,
                               std::initializer_list<std::pair<const char*, float*>> fields);

ParseResult ParsePathArgument(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseMouseMove(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseMouseClick(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseMouseButton(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseMouseDrag(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseMouseScroll(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseTypeText(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseRecordingStart(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseNoArguments(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseRecordingMark(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseCaptureConfigure(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseCameraSet(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseCameraFit(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseRunScript(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseOpenModel(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseSceneShow(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseCommandList(const ToolArguments& arguments, ToolRequest& request);
ParseResult ParseCommandRun(const ToolArguments& arguments, ToolRequest& request);

// The api_reference tool: the search over the scripting API's declarations for "query", empty when not given.
[[nodiscard]] std::string AnswerApiReference(const ToolArguments& arguments);

}  // namespace mcp
