// The command palette's fuzzy ranking of menu commands against a typed query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/MenuEntry.h"

namespace gui::detail {

struct CommandMatch {
  size_t index = 0;
  int32_t score = 0;
};

// Commands with an action that match every word of the query, best first; equal scores keep menu order. An empty
// query keeps them all, the recently run ones first.
std::vector<CommandMatch> RankMenuCommands(const std::vector<MenuCommand>& commands, std::string_view query,
                                           const std::vector<std::string>& recent);

}  // namespace gui::detail
