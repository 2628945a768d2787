// A glTF text or binary glTF comes from outside; the worker scans it for the extensions it requires before the
// importer reads it. Whatever the bytes, the scan ends, and what it names is one of the file's strings.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "detail/GltfJsonText.h"
#include "detail/GltfRequiredExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string json = interchange::detail::GltfJsonForScan(std::span<const uint8_t>(data, size));
  const interchange::detail::RequiredGltfExtensions required = interchange::detail::ScanRequiredGltfExtensions(json);
  if (required.unread && required.unread->size() > size) __builtin_trap();
  return 0;
}
