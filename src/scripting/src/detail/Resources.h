// The texts of resources/scripting compiled into the program.
#pragma once

#include <array>
#include <string_view>

#include "foundation/files/EmbeddedText.h"

namespace scripting::detail {

// In the order the build lists them.
extern const std::array<files::EmbeddedText, 3> kResources;

inline std::string_view PreludeSource() {
  return kResources[0].text;
}
inline std::string_view NamespaceSource() {
  return kResources[1].text;
}
inline std::string_view ConsoleAwaitSource() {
  return kResources[2].text;
}

}  // namespace scripting::detail
