// Where a manifest's entry module lies in its package.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

namespace plugins::detail {

// The entry as the package's files name it: "." dropped, ".." taken back against the component before it, "/"
// between components, so "./src/../main.js" is "main.js" whether or not a folder src exists.
inline std::string NormalEntryPath(std::string entry) {
  std::ranges::replace(entry, '\\', '/');
  return std::filesystem::path(entry).lexically_normal().generic_string();
}

}  // namespace plugins::detail
