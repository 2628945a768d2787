// Naming a file in messages by its last path component, as UTF-8.
#include "interchange/FileName.h"

#include "foundation/text/Utf8.h"

namespace interchange {

std::string DisplayFileName(const std::filesystem::path& path) {
  const std::string& text = path.native();
  return RepairUtf8(std::string_view(text).substr(text.find_last_of("/\\") + 1));
}

}  // namespace interchange
