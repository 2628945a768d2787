// Reading a tool call's arguments with the schema's defaults behind them.
#include "mcp/ToolArguments.h"

namespace mcp {

bool ToolArguments::Has(const char* name) const {
  return arguments_.is_object() && arguments_.contains(name);
}

const nlohmann::json& ToolArguments::Value(const char* name) const {
  if (Has(name)) return arguments_.at(name);
  return input_schema_.at("properties").at(name).at("default");
}

bool ToolArguments::Bool(const char* name) const {
  return Value(name).get<bool>();
}

}  // namespace mcp
