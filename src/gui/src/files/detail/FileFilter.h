// The file browser's filter syntax: comma-separated groups, each a label followed by its extensions in braces
// ("Models{.qrvl,.skp},Quarvel project{.qrvl}"); an item without braces is a group of that one extension, named by
// it. ".*" matches every file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui::detail {

struct FilterGroup {
  std::string label;
  // As written, dots included, not trimmed.
  std::vector<std::string> extensions;
};

[[nodiscard]] std::vector<FilterGroup> ParseFileFilter(std::string_view filter);
// The file name ends with one of the group's extensions, letters in any case; ".*" takes every name.
[[nodiscard]] bool FilterGroupMatches(const FilterGroup& group, std::string_view file_name);
// The file name with its extension swapped for the picked group's first one, when some group lists the name's
// extension (any case) and the picked group's first extension is a real one; none otherwise.
[[nodiscard]] std::optional<std::string> SwapExtensionForFilter(std::string_view name,
                                                                const std::vector<FilterGroup>& filters,
                                                                const FilterGroup& picked);

}  // namespace gui::detail
