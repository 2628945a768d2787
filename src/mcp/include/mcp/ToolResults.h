// The shapes of the results that answer queued tool calls, and the cut of long text output.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "mcp/ToolOutcome.h"

namespace mcp {

// Text outputs longer than this are cut.
inline constexpr size_t kToolOutputLimit = 20000;

// The text unchanged up to the limit; past it the bytes before the last whole character at the limit and a note
// with both sizes.
[[nodiscard]] std::string CapToolOutput(std::string_view text);
// The call's report as its structured content.
[[nodiscard]] nlohmann::json BuildOutcomeReport(const ToolOutcome& outcome);
[[nodiscard]] nlohmann::json PointToJson(const std::array<double, 3>& point);

[[nodiscard]] nlohmann::json MakeTextResult(const ToolOutcome& outcome);
[[nodiscard]] nlohmann::json MakeImageResult(std::span<const uint8_t> png, const ToolOutcome& outcome);
[[nodiscard]] nlohmann::json MakeErrorResult(std::string_view message);
[[nodiscard]] std::string Base64(std::span<const uint8_t> bytes);

}  // namespace mcp
