// The font files built into the program, compiled in from the pinned npm packages (see the target's CMakeLists).
#pragma once

#include <array>
#include <string_view>

namespace fonts::detail {

struct BuiltInFontFile {
  std::string_view name;   // the file's path below node_modules, without ".ttf"
  std::string_view bytes;  // the whole TrueType file
};

// Source Sans 3, Source Serif 4 and Source Code Pro, each Regular, in this order.
extern const std::array<BuiltInFontFile, 3> kBuiltInFontFiles;

}  // namespace fonts::detail
