// Parsing the file browser's filter syntax and matching file names and extensions against it.
#include "files/detail/FileFilter.h"

#include <algorithm>

#include "foundation/text/AsciiCase.h"

namespace gui::detail {
namespace {

// Reads the filter syntax into labelled groups of extensions, tests file names against a group and
// adapts a typed name when another group is picked. Comparisons ignore ASCII case, and ".*" stands
// for any name. Splitting keeps empty items, so empty braces give a group with one empty
// extension, which the matching and swapping code passes over.
std::vector<std::string> SplitAtCommas(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    items.emplace_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

}  // namespace

// Accepts labelled groups and bare extensions side by side: "Images{.png,.jpg},.txt" gives
// "Images" with two extensions and ".txt" with itself as label and extension.
std::vector<FilterGroup> ParseFileFilter(std::string_view filter) {
  std::vector<FilterGroup> groups;
  size_t at = 0;
  while (at < filter.size()) {
    const size_t comma = filter.find(',', at);
    const size_t brace = filter.find('{', at);
    // A brace before the next comma starts a labelled group. With no comma left, npos is the
    // largest value, so the comparison still holds.
    if (brace != std::string_view::npos && brace < comma) {
      const size_t close = filter.find('}', brace);
      // A group without a closing brace runs to the end of the text.
      const size_t end = close == std::string_view::npos ? filter.size() : close;
      groups.push_back(
          {std::string(filter.substr(at, brace - at)), SplitAtCommas(filter.substr(brace + 1, end - brace - 1))});
      at = end + 1;
      if (at < filter.size() && filter[at] == ',') ++at;
      continue;
    }
    const std::string_view item = filter.substr(at, comma - at);
    if (!item.empty()) groups.push_back({std::string(item), {std::string(item)}});
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return groups;
}

bool FilterGroupMatches(const FilterGroup& group, std::string_view file_name) {
  const std::string name = AsciiLower(file_name);
  return std::ranges::any_of(group.extensions, [&name](const std::string& extension) {
    if (extension == ".*") return true;
    const std::string lower = AsciiLower(extension);
    // The name must be longer than the extension, so a file called just ".png" does not match
    // ".png".
    return !lower.empty() && name.size() > lower.size() && name.ends_with(lower);
  });
}

// With PNG and JPEG groups and JPEG picked, "shot.png" becomes "shot.jpg". Nothing is returned
// when the name has no extension, starts with its only dot, or the picked group has no definite
// extension.
std::optional<std::string> SwapExtensionForFilter(std::string_view name, const std::vector<FilterGroup>& filters,
                                                  const FilterGroup& picked) {
  const size_t dot = name.rfind('.');
  if (picked.extensions.empty() || dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string& wanted = picked.extensions.front();
  if (wanted.empty() || wanted == ".*") return std::nullopt;
  const std::string current = AsciiLower(name.substr(dot));
  // Just an ending that some filter lists is replaced, so the ".v2" of "part.v2" is kept as part
  // of the name.
  const bool known = std::ranges::any_of(filters, [&current](const FilterGroup& group) {
    return std::ranges::any_of(group.extensions,
                               [&current](const std::string& extension) { return AsciiLower(extension) == current; });
  });
  if (!known) return std::nullopt;
  return std::string(name.substr(0, dot)) + wanted;
}

}  // namespace gui::detail
