// Read access to one tool call's arguments, with the defaults of the tool's input schema behind them.
#pragma once

#include <nlohmann/json.hpp>

namespace mcp {

// Holds references to both values; the call keeps them alive while the arguments are read.
class ToolArguments {
 public:
  ToolArguments(const nlohmann::json& input_schema, const nlohmann::json& arguments)
      : input_schema_(input_schema), arguments_(arguments) {}

  // Whether the call gave the argument.
  [[nodiscard]] bool Has(const char* name) const;
  // The argument, or the default the input schema declares for it. Throws the JSON library's out-of-range error
  // when the schema declares none.
  [[nodiscard]] const nlohmann::json& Value(const char* name) const;
  // Value as a boolean; throws the JSON library's type error for any other kind.
  [[nodiscard]] bool Bool(const char* name) const;
  [[nodiscard]] const nlohmann::json& Arguments() const { return arguments_; }

 private:
  const nlohmann::json& input_schema_;
  const nlohmann::json& arguments_;
};

}  // namespace mcp
