// Which options of a searchable dropdown its search keeps.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace gui::detail {

// Lists of this many options or more open with a search field.
inline constexpr size_t kSearchableOptionCount = 13;
// The most rows the searchable list shows before it scrolls.
inline constexpr size_t kSearchableVisibleRows = 16;

// The indices, in list order, of the options containing the search (bytes compared lowered); a short list or an
// empty search keeps every option.
std::vector<int> FilterOptions(std::span<const std::string_view> options, std::string_view search);

}  // namespace gui::detail
