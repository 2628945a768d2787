// The source an agent's script runs as: its own block, so let, const and class names end with the call.
#pragma once

#include <string>
#include <string_view>

namespace app::detail {

// The source in a block closed on a line of its own; a leading "use strict" directive stays in front of the block.
[[nodiscard]] std::string WrapAgentScript(std::string_view source);

}  // namespace app::detail
