// The check of a tool call's arguments against the tool's input schema, in the subset of JSON Schema the catalogue
// uses. Each problem is one line naming the argument by its path, such as `camera.eye[2]`.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "mcp/ToolCatalogue.h"

namespace mcp {

// The arguments with every "modifiers" name lower-cased, or the first problem. A schema keyword of the wrong kind
// throws the JSON library's error.
[[nodiscard]] std::expected<nlohmann::json, std::string> CheckToolArguments(const ToolDescriptor& tool,
                                                                            nlohmann::json arguments);
// The first problem of the value at the path, or nothing when the schema accepts it.
[[nodiscard]] std::optional<std::string> ValidateAgainstSchema(const nlohmann::json& schema,
                                                               const nlohmann::json& value, const std::string& path);

}  // namespace mcp
