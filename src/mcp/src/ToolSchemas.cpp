// The tool catalogue's input schemas and the fragments several tools share.
#include "mcp/ToolSchemas.h"

#include "mcp/KeyChords.h"

namespace mcp {

// Builds the JSON Schema fragments that tool descriptions are put together from. ObjectSchema
// wraps named properties into an object that admits no others, and the remaining functions return
// fresh values for use as such properties, so a caller may add to one without affecting another.
nlohmann::json ObjectSchema(std::initializer_list<std::pair<std::string, nlohmann::json>> properties,
                            std::initializer_list<std::string> required) {
  nlohmann::json schema = {
      {"type", "object"}, {"additionalProperties", false}, {"properties", nlohmann::json::object()}};
  for (const auto& [name, property] : properties) schema["properties"][name] = property;
  // With nothing required the key is left out, and CheckObject then skips its test for missing
  // names.
  if (required.size() > 0) schema["required"] = required;
  return schema;
}

nlohmann::json CoordinateSchema() {
  return {{"type", "number"}, {"minimum", 0}};
}

nlohmann::json CaptureSchema() {
  return {
      {"type", "boolean"}, {"default", true}, {"description", "Also return a screenshot; pass false to save context."}};
}

nlohmann::json MouseButtonSchema(bool with_default) {
  nlohmann::json schema = {{"type", "string"}, {"enum", {"left", "middle", "right"}}};
  if (with_default) schema["default"] = "left";
  return schema;
}

nlohmann::json ModifiersSchema() {
  nlohmann::json names = nlohmann::json::array();
  // Taking the names from the alias table makes the enum follow any change to that table.
  for (const auto& alias : kModifierAliases) names.push_back(alias.first);
  return {{"type", "array"},
          {"items", {{"type", "string"}, {"enum", names}}},
          {"uniqueItems", true},
          {"default", nlohmann::json::array()}};
}

nlohmann::json DurationSchema(std::optional<int32_t> default_ms) {
  nlohmann::json schema = {{"type", "integer"}, {"minimum", 0}, {"maximum", 60000}};
  // Tests for presence, not for a nonzero value, so a default of 0 is written too.
  if (default_ms) schema["default"] = *default_ms;
  return schema;
}

nlohmann::json Vector3Schema() {
  return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
}

}  // namespace mcp
