// An FBX file comes from outside; the worker screens its models' connections before the importer reads it, in the
// text form and the binary one. Whatever the bytes, the scan ends within them, and a refusal has a reason.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "detail/FbxNodeGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const std::optional<std::string> refusal =
          interchange::detail::ScreenFbxNodeGraph(std::span<const uint8_t>(data, size))) {
    if (refusal->empty()) __builtin_trap();
  }
  return 0;
}
