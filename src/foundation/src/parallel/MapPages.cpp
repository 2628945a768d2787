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
  const auto map = [&](size_t begin, size_t end) {
    ::madvise(reinterpret_cast<void*>(first + begin * page), (end - begin) * page, MADV_POPULATE_WRITE);
  };
  // A page costs a fault, far more than an item of a memory pass: arrays of a megabyte or more are split, and
  // smaller ones never start the workers.
  constexpr size_t kMinPagesApart = 256;
  const size_t pages = (last - first) / page;
  if (pages < kMinPagesApart) {
    map(0, pages);
  } else {
    ParallelFor(pages, kMinPagesApart, map);
  }
}

}  // namespace parallel
