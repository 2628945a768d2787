// Large-page advice for the whole large pages of a range.
#include "core/detail/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace model::detail {

void AdviseLargePages(const void* data, size_t bytes) {
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  const uintptr_t last = (start + bytes) & ~(kLargePageBytes - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace model::detail
