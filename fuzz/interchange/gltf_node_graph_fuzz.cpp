// A glTF text or binary glTF comes from outside; the worker screens its node graph and the extensions it requires
// before the importer reads it. Whatever the bytes, both scans end, and a refusal has a reason.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "detail/GltfJsonText.h"
#include "detail/GltfNodeGraph.h"
#include "detail/GltfRequiredExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string json = interchange::detail::GltfJsonForScan(std::span<const uint8_t>(data, size));
  if (json.size() > size) __builtin_trap();
  if (const std::optional<std::string> refusal = interchange::detail::ScreenGltfNodeGraph(json)) {
    if (refusal->empty()) __builtin_trap();
  }
  const interchange::detail::RequiredGltfExtensions required = interchange::detail::ScanRequiredGltfExtensions(json);
  if (required.unread && !required.left_out.empty()) __builtin_trap();
  return 0;
}
