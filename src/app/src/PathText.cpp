// A filesystem path as UTF-8 text.
#include "app/PathText.h"

#include "foundation/text/Utf8.h"

namespace app {

std::string PathToUtf8(const std::filesystem::path& path) {
  return RepairUtf8(path.native());
}

}  // namespace app
