// Mapping in the pages of a large array in one request per thread.
#include "file/detail/PrefaultedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "core/detail/ParallelFor.h"

namespace project {
namespace {

// Pages the system maps in for one thread at a time; fresh memory is mapped in faster by several.
constexpr size_t kPrefaultStepBytes = size_t{1} << 10;

void PrefaultPages(uintptr_t first, uintptr_t last) {
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

}  // namespace

void PrefaultLargePages(const void* data, size_t bytes) {
  model::detail::AdviseLargePages(data, bytes);
  // The request takes whole pages; the partial pages at the ends are left to be touched.
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = (start + bytes) & ~(page - 1);
  if (last <= first) return;
  // Each thread takes whole large pages, so that no large page is mapped in by two.
  const uintptr_t large = model::detail::kLargePageBytes;
  const auto parallel = model::detail::ParallelFor((last - first) / kPrefaultStepBytes, [&](size_t begin, size_t end) {
    const uintptr_t from =
        begin == 0 ? first : std::max(first, (first + begin * kPrefaultStepBytes + large - 1) & ~(large - 1));
    const uintptr_t to = std::min(last, (first + end * kPrefaultStepBytes + large - 1) & ~(large - 1));
    PrefaultPages(from, std::max(from, to));
  });
  if (!parallel) PrefaultPages(first, last);
}

}  // namespace project
