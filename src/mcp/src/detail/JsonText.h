// The compact JSON text of a value as messages and protocol lines show it: bytes that are not UTF-8 become U+FFFD
// instead of making the writer throw.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace mcp::detail {

inline std::string JsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mcp::detail
