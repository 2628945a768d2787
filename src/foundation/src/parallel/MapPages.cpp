// Touching fresh memory pages from several threads at once.
#include "foundation/parallel/MapPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "foundation/parallel/ParallelFor.h"

namespace parallel {

void MapPagesInParallel(const void* data, size_t bytes) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  // The request takes whole pages; the partial pages at the ends are left to be touched.
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = (start + bytes) & ~(page - 1);
  if (last <= first) return;
  ParallelFor((last - first) / page, [&](size_t begin, size_t end) {
    ::madvise(reinterpret_cast<void*>(first + begin * page), (end - begin) * page, MADV_POPULATE_WRITE);
  });
}

}  // namespace parallel
