// Small tables that pair a value with the name the preferences file spells it with.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace preferences::detail {

template <typename Value>
struct NamedValue {
  Value value;
  std::string_view name;
};

// The entry whose name equals `name` byte for byte (case matters), or null.
template <typename Value>
constexpr const NamedValue<Value>* FindNamedValue(std::span<const NamedValue<Value>> table, std::string_view name) {
  const auto entry = std::ranges::find(table, name, &NamedValue<Value>::name);
  return entry == table.end() ? nullptr : &*entry;
}

// The entry whose value equals `value`, or null.
template <typename Value>
constexpr const NamedValue<Value>* FindValue(std::span<const NamedValue<Value>> table, Value value) {
  const auto entry = std::ranges::find(table, value, &NamedValue<Value>::value);
  return entry == table.end() ? nullptr : &*entry;
}

}  // namespace preferences::detail
