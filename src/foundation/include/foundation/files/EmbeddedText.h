// A file of the source tree compiled into the program as text: the entry type of the tables that
// cmake/EmbedTextFiles.cmake writes.
#pragma once

#include <string_view>

namespace files {

struct EmbeddedText {
  std::string_view name;  // the path below the resources folder, without its extension
  std::string_view text;
};

}  // namespace files
