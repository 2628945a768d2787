// What users, scripts and agents type after a copy gesture: counts, divisions and per-copy scales ("x5 80%").
#include <cmath>
#include <cstdint>
#include <string_view>

#include "tools/CopyArray.h"

// Reads the input as text against one fixed array and traps when an accepted result has a count,
// scale or per-copy value out of bounds; refused text passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tools::CopyArray current{.count = 3, .divide = true, .scale = 0.5};
  if (const auto array = tools::ParseArrayInput(current, text)) {
    if (array->count < 1 || array->count > tools::kMaxCopyCount) __builtin_trap();
    // NaN <= 0.0 is false, so only the isfinite test stops a NaN scale.
    if (!std::isfinite(array->scale) || array->scale <= 0.0) __builtin_trap();
    // The two ends stand for the whole run; a count of 1 tests the same copy twice.
    for (const uint64_t k : {uint64_t{1}, array->count}) {
      if (!std::isfinite(array->Fraction(k)) || !std::isfinite(array->ScaleAt(k)) ||
          !std::isfinite(array->OffsetAt(k))) {
        __builtin_trap();
      }
    }
  }
  (void)tools::DescribeArrayInput(current, text);
  return 0;
}
