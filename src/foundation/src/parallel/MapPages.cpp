// Touching fresh memory pages from several threads at once.
#include "foundation/parallel/MapPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "foundation/parallel/ParallelFor.h"

namespace parallel {

namespace {

// The span one page-table page maps on x86-64 (512 entries of 4 KiB pages). The kernel guards each such table with
// one lock, so threads mapping pages under the same table wait for each other on every page.
constexpr uintptr_t kTableSpan = uintptr_t{2} << 20;

}  // namespace

void MapPagesInParallel(const void* data, size_t bytes) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  // The request takes whole pages; the partial pages at the ends are left to be touched.
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = (start + bytes) & ~(page - 1);
  if (last <= first) return;
  const auto map = [](uintptr_t begin, uintptr_t end) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  };
  // A page costs a fault, far more than an item of a memory pass: arrays under two page tables' span are mapped
  // on this thread, and larger ones are split at table boundaries, one table to a thread at a time.
  const uintptr_t first_table = first & ~(kTableSpan - 1);
  const size_t tables = (last - first_table + kTableSpan - 1) / kTableSpan;
  if (tables < 2) {
    map(first, last);
    return;
  }
  ParallelFor(tables, 1, [&](size_t begin, size_t end) {
    map(std::max(first, first_table + begin * kTableSpan), std::min(last, first_table + end * kTableSpan));
  });
}

}  // namespace parallel
