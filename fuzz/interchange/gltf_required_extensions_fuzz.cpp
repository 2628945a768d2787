// A glTF text or binary glTF comes from outside; the worker scans it for the extensions it requires before the
// importer reads it. Whatever the bytes, the scan ends, and what it names is one of the file's strings.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "detail/GltfRequiredExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  if (const std::optional<std::string> name = interchange::detail::UnreadRequiredGltfExtension(file)) {
    if (name->size() > size) __builtin_trap();
  }
  return 0;
}
