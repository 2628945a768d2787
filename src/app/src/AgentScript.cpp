// Wrapping an agent's script in a block of its own.
#include "detail/AgentScript.h"

namespace app::detail {

std::string WrapAgentScript(std::string_view source) {
  const size_t start = source.find_first_not_of(" \t\r\n");
  const std::string_view rest = start == std::string_view::npos ? std::string_view() : source.substr(start);
  const bool strict = rest.starts_with("\"use strict\"") || rest.starts_with("'use strict'");
  return std::string(strict ? "\"use strict\";{" : "{") + std::string(source) + "\n}";
}

}  // namespace app::detail
