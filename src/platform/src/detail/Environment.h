// Reading a variable of an environment lookup where an empty value counts as unset.
#pragma once

#include <optional>
#include <string_view>

#include "platform/Desktop.h"

namespace platform::detail {

inline std::optional<std::string_view> NonEmptyVariable(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  if (!value || *value == '\0') return std::nullopt;
  return std::string_view(value);
}

}  // namespace platform::detail
