// Refusing path texts that the system's file calls would read differently.
#include "foundation/files/PathText.h"

namespace files {

std::expected<void, std::string> CheckPathText(std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return {};
  return std::unexpected("A path can't contain a NUL character (U+0000)");
}

}  // namespace files
