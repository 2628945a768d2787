// Material files arrive from users and from the material library. An accepted file must write again and read back
// to the same material; only the names the writer gives clashing maps may differ.
#include <cstdint>
#include <span>

#include "interchange/materialfile/MaterialFileIo.h"

namespace {

bool SameExceptMapNames(materialfile::MaterialFile a, materialfile::MaterialFile b) {
  for (auto* record : {&a, &b}) {
    for (auto& map : record->maps) {
      if (map) map->file.clear();
    }
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto read = materialfile::ReadMaterialFile(std::span<const uint8_t>(data, size));
  if (!read) return 0;
  if (read->name.empty()) __builtin_trap();
  const auto written = materialfile::WriteMaterialFile(*read);
  if (!written) {
    // The one record a reader accepts and the writer refuses: an image entry that is also the thumbnail.
    if (written.error() != "A material file's image can't be called thumbnail.png") __builtin_trap();
    return 0;
  }
  const auto again = materialfile::ReadMaterialFile(*written);
  if (!again || !SameExceptMapNames(*read, *again)) __builtin_trap();
  return 0;
}
