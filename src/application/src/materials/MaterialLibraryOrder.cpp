// The material library's tiles grouped by category, and the categories' headings.
#include "application/materials/MaterialLibraryOrder.h"

#include <algorithm>
#include <unordered_map>

namespace application {

// Works on positions and leaves the entries untouched. A category ranks by where its first entry
// stands, and the stable sort keeps the given order within a category, so categories B, A, B give
// the order 0, 2, 1.
std::vector<size_t> LibraryDisplayOrder(std::span<const materiallibrary::LibraryEntry> entries) {
  std::unordered_map<std::string_view, size_t> first_seen;
  for (size_t position = 0; position < entries.size(); ++position) {
    // try_emplace leaves an existing key alone, so a repeated category keeps its earliest
    // position.
    first_seen.try_emplace(entries[position].category, position);
  }
  std::vector<size_t> order(entries.size());
  for (size_t position = 0; position < order.size(); ++position) order[position] = position;
  std::ranges::stable_sort(order, {}, [&](size_t position) { return first_seen.at(entries[position].category); });
  return order;
}

std::string_view CategoryTitle(std::string_view category) {
  return category.empty() ? std::string_view("Other") : category;
}

}  // namespace application
