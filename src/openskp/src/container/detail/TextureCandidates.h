// Finding, among a container's entries, the first that may hold a material's texture under a folder, without walking
// every entry for every material.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace openskp {

// The entries that may hold a material's texture image (at least 5 bytes of name, not ending in ".xml"), sorted by
// name, so that the first of them in container order under a folder is found without walking every entry.
class TextureCandidates {
 public:
  TextureCandidates() = default;
  explicit TextureCandidates(const std::vector<std::string>& names);
  // The container index of the first candidate, in container order, whose name begins with the prefix.
  std::optional<size_t> FirstWithPrefix(std::string_view prefix) const;

 private:
  std::vector<std::pair<std::string, size_t>> sorted_;  // name, container index
  std::vector<std::vector<size_t>> least_index_;        // [level][i]: the least index of sorted_[i, i + 2^level)
};

}  // namespace openskp
