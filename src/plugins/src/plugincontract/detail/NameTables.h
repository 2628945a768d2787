// The names plugin contract texts use for enumerations, looked up by exact comparison.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace plugincontract::detail {

// The position of `name` in `names`, which is the enumeration's value.
template <size_t N>
std::optional<int32_t> FindName(const std::array<std::string_view, N>& names, std::string_view name) {
  const auto found = std::ranges::find(names, name);
  if (found == names.end()) return std::nullopt;
  return static_cast<int32_t>(found - names.begin());
}

// The name of `value`, or `other` outside the table.
template <size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, int32_t value, std::string_view other) {
  return value >= 0 && static_cast<size_t>(value) < N ? names[static_cast<size_t>(value)] : other;
}

}  // namespace plugincontract::detail
