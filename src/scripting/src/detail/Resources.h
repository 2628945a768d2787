// The texts of resources/scripting compiled into the program.
#pragma once

#include <array>
#include <string_view>

namespace scripting::detail {

struct Resource {
  std::string_view name;
  std::string_view text;
};

// In the order the build lists them.
extern const std::array<Resource, 2> kResources;

inline std::string_view PreludeSource() {
  return kResources[0].text;
}
inline std::string_view ConsoleAwaitSource() {
  return kResources[1].text;
}

}  // namespace scripting::detail
