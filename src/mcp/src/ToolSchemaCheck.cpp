// Checking a tool call's arguments against the tool's input schema.
#include "mcp/ToolSchemaCheck.h"

#include <cmath>

#include "detail/JsonText.h"
#include "detail/NameTables.h"
#include "foundation/text/AsciiCase.h"

namespace mcp {
namespace {

using detail::JsonText;

// Compares a JSON value with a tool's schema and returns the first mismatch as a message, or
// nothing when the value fits. CheckToolArguments lowercases the modifier names, then passes the
// whole argument object to ValidateAgainstSchema, which tests type and enum before handing
// numbers, arrays and objects to their own helpers. The array and object helpers call
// ValidateAgainstSchema again for elements and members and extend the path, so a nested message
// can name `points[2].x`.
bool AcceptsType(std::string_view type, const nlohmann::json& value) {
  if (type == "array") return value.is_array();
  if (type == "boolean") return value.is_boolean();
  // A value parsed from 3.0 is stored as a float and is refused here, while "number" takes both 3
  // and 3.0.
  if (type == "integer") return value.is_number_integer();
  if (type == "number") return value.is_number();
  if (type == "object") return value.is_object();
  if (type == "string") return value.is_string();
  // A type name outside the list above places no limit on the value.
  return true;
}

std::string KindOf(const nlohmann::json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number_integer()) return "an integer";
  if (value.is_number_float()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  return "an object";
}

std::string Quoted(std::string_view text) {
  return "`" + std::string(text) + "`";
}

std::string Label(const std::string& path) {
  // The argument object itself has the empty path, so its messages start with the bare word
  // arguments.
  return path.empty() ? "arguments" : Quoted(path);
}

std::optional<std::string> CheckNumber(const nlohmann::json& schema, const nlohmann::json& value,
                                       const std::string& label) {
  const double number = value.get<double>();
  // This comes first because a NaN compares false with every bound and would pass the four range
  // checks below.
  if (!std::isfinite(number)) return label + " must be finite";
  // The key must be known to exist before it is read: operator[] on a const object does not allow
  // a missing key.
  if (schema.contains("minimum") && number < schema["minimum"].get<double>()) {
    return label + " must be at least " + JsonText(schema["minimum"]) + ", not " + JsonText(value);
  }
  if (schema.contains("maximum") && number > schema["maximum"].get<double>()) {
    return label + " must be at most " + JsonText(schema["maximum"]) + ", not " + JsonText(value);
  }
  // Unlike minimum, this bound refuses equality: with a limit of 0, the value 0 fails.
  if (schema.contains("exclusiveMinimum") && number <= schema["exclusiveMinimum"].get<double>()) {
    return label + " must be greater than " + JsonText(schema["exclusiveMinimum"]);
  }
  if (schema.contains("exclusiveMaximum") && number >= schema["exclusiveMaximum"].get<double>()) {
    return label + " must be less than " + JsonText(schema["exclusiveMaximum"]);
  }
  return std::nullopt;
}

// Tests the element count first, then the elements, then repeats, so an array of the wrong length
// is reported as such even when its elements are wrong too.
std::optional<std::string> CheckArray(const nlohmann::json& schema, const nlohmann::json& value,
                                      const std::string& path) {
  const std::string label = Label(path);
  if (schema.contains("minItems") && value.size() < schema["minItems"].get<uint64_t>()) {
    return label + " needs at least " + JsonText(schema["minItems"]) + " items, not " + std::to_string(value.size());
  }
  if (schema.contains("maxItems") && value.size() > schema["maxItems"].get<uint64_t>()) {
    return label + " takes at most " + JsonText(schema["maxItems"]) + " items, not " + std::to_string(value.size());
  }
  if (schema.contains("items")) {
    for (size_t i = 0; i < value.size(); ++i) {
      if (auto problem = ValidateAgainstSchema(schema["items"], value[i], path + "[" + std::to_string(i) + "]")) {
        return problem;
      }
    }
  }
  if (schema.contains("uniqueItems") && schema["uniqueItems"].get<bool>()) {
    // Compares each element with those before it, so the work grows with the square of the length.
    // For ["a", "b", "a"] the match is found at i = 2, j = 0.
    for (size_t i = 1; i < value.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (value[i] == value[j]) return label + " repeats " + JsonText(value[i]);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckObject(const nlohmann::json& schema, const nlohmann::json& value,
                                       const std::string& path) {
  // The caller has already made sure that the schema has properties.
  const nlohmann::json& properties = schema["properties"];
  const std::string prefix = path.empty() ? "" : path + ".";
  if (schema.contains("required")) {
    for (const nlohmann::json& name : schema["required"]) {
      const auto& text = name.get_ref<const std::string&>();
      if (!value.contains(text)) return Quoted(prefix + text) + " is required";
    }
  }
  for (const auto& [key, member] : value.items()) {
    // Names outside properties are refused whatever additionalProperties says; the message lists
    // the known names to help the client correct the call.
    if (!properties.contains(key)) {
      std::string expected;
      for (const auto& [name, property] : properties.items()) expected += (expected.empty() ? "" : ", ") + name;
      return "unknown argument " + Quoted(prefix + key) + "; " +
             (expected.empty() ? "this tool takes no arguments" : "expected " + expected);
    }
    if (auto problem = ValidateAgainstSchema(properties[key], member, prefix + key)) return problem;
  }
  return std::nullopt;
}

}  // namespace

// Works on any level of the arguments; `path` is empty for the outermost value. When the schema
// gives no type, the value's own kind still selects the helper below.
std::optional<std::string> ValidateAgainstSchema(const nlohmann::json& schema, const nlohmann::json& value,
                                                 const std::string& path) {
  if (schema.contains("type")) {
    const auto& type = schema["type"].get_ref<const std::string&>();
    if (!AcceptsType(type, value)) {
      const bool an = type == "array" || type == "object" || type == "integer";
      return Label(path) + " must be " + (an ? "an " : "a ") + type + ", not " + KindOf(value);
    }
  }
  if (schema.contains("enum")) {
    const nlohmann::json& names = schema["enum"];
    bool listed = false;
    std::string list;
    // The loop runs on after a match because the same pass gathers the names for the message.
    for (const nlohmann::json& name : names) {
      listed = listed || name == value;
      if (!list.empty()) list += ", ";
      list += name.is_string() ? name.get_ref<const std::string&>() : JsonText(name);
    }
    if (!listed) return Label(path) + " must be one of " + list + ", not " + JsonText(value);
  }
  if (value.is_number()) return CheckNumber(schema, value, Label(path));
  if (value.is_string() && schema.contains("minLength") &&
      value.get_ref<const std::string&>().size() < schema["minLength"].get<uint64_t>()) {
    return Label(path) + " must not be empty";
  }
  if (value.is_array()) return CheckArray(schema, value, path);
  if (value.is_object() && schema.contains("properties")) return CheckObject(schema, value, path);
  return std::nullopt;
}

// Takes the arguments by value because it edits them; callers should go on with the returned
// object, which holds the lowercased modifiers.
std::expected<nlohmann::json, std::string> CheckToolArguments(const ToolDescriptor& tool, nlohmann::json arguments) {
  if (arguments.is_object() && arguments.contains("modifiers") && arguments["modifiers"].is_array()) {
    for (nlohmann::json& name : arguments["modifiers"]) {
      // Entries that are not strings stay as they are, for the schema check to judge.
      if (!name.is_string()) continue;
      // The enum comparison is exact, so this must happen before validation: "Shift" is compared
      // as "shift".
      for (char& c : name.get_ref<std::string&>()) c = AsciiLower(c);
    }
  }
  if (auto problem = ValidateAgainstSchema(tool.input_schema, arguments, "")) return std::unexpected(*problem);
  return arguments;
}

}  // namespace mcp
