// Large-page advice and prefaulting for the whole pages of a range, and the process-wide cache of empty regions.
#include "core/detail/LargePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// Memory handed back to the system and taken again costs far more than filling it: on virtual machines the
// returned pages go back to the host, and taking them again cost 1 to 3 seconds per gigabyte where reusing kept
// ones costs a tenth of that. Closing a large model and opening another reuses the first one's regions up to this
// budget; it stays small next to a large model so that an idle program does not sit on memory it no longer uses.
constexpr size_t kKeptRegionBytes = size_t{256} << 20;

struct KeptRegions {
  std::mutex mutex;
  std::vector<void*> regions;
};

KeptRegions& Kept() {
  // Never destroyed: regions may come back from static objects during exit.
  static KeptRegions* const kept = new KeptRegions();
  return *kept;
}

void* MapRegion() {
  // Twice the size is mapped so that an aligned large page lies inside; the rest goes back at once.
  void* mapped = ::mmap(nullptr, 2 * kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t region = (start + kLargePageBytes - 1) & ~(uintptr_t{kLargePageBytes} - 1);
  if (region > start) ::munmap(mapped, region - start);
  const uintptr_t tail = region + kLargePageBytes;
  if (start + 2 * kLargePageBytes > tail) ::munmap(reinterpret_cast<void*>(tail), start + 2 * kLargePageBytes - tail);
  AdviseLargePages(reinterpret_cast<void*>(region), kLargePageBytes);
  return reinterpret_cast<void*>(region);
}

// Pages the system maps in for one thread at a time; fresh memory is mapped in faster by several.
constexpr size_t kPrefaultStepBytes = size_t{1} << 10;

void PrefaultPages(uintptr_t first, uintptr_t last) {
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

}  // namespace

void PrefaultLargePages(const void* data, size_t bytes) {
  AdviseLargePages(data, bytes);
  // The request takes whole pages; the partial pages at the ends are left to be touched.
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = (start + bytes) & ~(page - 1);
  if (last <= first) return;
  // Each thread takes whole large pages, so that no large page is mapped in by two.
  const uintptr_t large = kLargePageBytes;
  parallel::ParallelFor((last - first) / kPrefaultStepBytes, [&](size_t begin, size_t end) {
    const uintptr_t from =
        begin == 0 ? first : std::max(first, (first + begin * kPrefaultStepBytes + large - 1) & ~(large - 1));
    const uintptr_t to = std::min(last, (first + end * kPrefaultStepBytes + large - 1) & ~(large - 1));
    PrefaultPages(from, std::max(from, to));
  });
}

void AdviseLargePages(const void* data, size_t bytes) {
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  const uintptr_t last = (start + bytes) & ~(kLargePageBytes - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* TakeLargePageRegion() {
  KeptRegions& kept = Kept();
  {
    std::scoped_lock lock(kept.mutex);
    if (!kept.regions.empty()) {
      void* region = kept.regions.back();
      kept.regions.pop_back();
      return region;
    }
  }
  return MapRegion();
}

void GiveLargePageRegion(void* region) {
  KeptRegions& kept = Kept();
  {
    std::scoped_lock lock(kept.mutex);
    if (kept.regions.size() < kKeptRegionBytes / kLargePageBytes) {
      kept.regions.push_back(region);
      return;
    }
  }
  ::munmap(region, kLargePageBytes);
}

}  // namespace model::detail
