// The input schemas of the tool catalogue: the object schema and the fragments that several tools share.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace mcp {

// "type" "object", "additionalProperties" false, the properties in the order given (a repeated name replaces the
// earlier schema) and "required" with the required names when there are any.
[[nodiscard]] nlohmann::json ObjectSchema(std::initializer_list<std::pair<std::string, nlohmann::json>> properties,
                                          std::initializer_list<std::string> required = {});

// A framebuffer pixel coordinate.
[[nodiscard]] nlohmann::json CoordinateSchema();
// The "capture" flag of the input tools.
[[nodiscard]] nlohmann::json CaptureSchema();
[[nodiscard]] nlohmann::json MouseButtonSchema(bool with_default);
[[nodiscard]] nlohmann::json ModifiersSchema();
[[nodiscard]] nlohmann::json DurationSchema(std::optional<int32_t> default_ms);
[[nodiscard]] nlohmann::json Vector3Schema();

}  // namespace mcp
