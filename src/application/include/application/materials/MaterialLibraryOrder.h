// The order of the material library's tiles: grouped by category, each under its heading.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "interchange/materiallibrary/LibraryIndex.h"

namespace application {

// The entries' positions, grouped by category in the order each category first occurs, library order kept within.
[[nodiscard]] std::vector<size_t> LibraryDisplayOrder(std::span<const materiallibrary::LibraryEntry> entries);
// The heading of a category; "Other" for none.
[[nodiscard]] std::string_view CategoryTitle(std::string_view category);

}  // namespace application
