// The process-wide cache of empty regions.
#include "core/detail/MemoryRegions.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// Memory handed back to the system and taken again costs far more than reusing it: on virtual machines the
// returned pages go back to the host, and taking them again costs 1 to 3 seconds per gigabyte where reusing kept
// ones costs a tenth of that. The budget stays small next to a large model so that an idle program does not sit on
// memory it no longer uses.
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

// Pages are left to the system's default page size: asking for large pages on these virtual machines made the
// first touch of fresh memory up to twenty times slower whenever the host had to find them.
void* MapRegion() {
  // Twice the size is mapped so that an aligned region lies inside; the rest goes back at once.
  void* mapped = ::mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t region = (start + kRegionBytes - 1) & ~(uintptr_t{kRegionBytes} - 1);
  if (region > start) ::munmap(mapped, region - start);
  const uintptr_t tail = region + kRegionBytes;
  if (start + 2 * kRegionBytes > tail) ::munmap(reinterpret_cast<void*>(tail), start + 2 * kRegionBytes - tail);
  return reinterpret_cast<void*>(region);
}

}  // namespace

void MapPagesInParallel(const void* data, size_t bytes) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  // The request takes whole pages; the partial pages at the ends are left to be touched.
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = (start + bytes) & ~(page - 1);
  if (last <= first) return;
  parallel::ParallelFor((last - first) / page, [&](size_t begin, size_t end) {
    ::madvise(reinterpret_cast<void*>(first + begin * page), (end - begin) * page, MADV_POPULATE_WRITE);
  });
}

void* TakeRegion() {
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

void GiveRegion(void* region) {
  KeptRegions& kept = Kept();
  {
    std::scoped_lock lock(kept.mutex);
    if (kept.regions.size() < kKeptRegionBytes / kRegionBytes) {
      kept.regions.push_back(region);
      return;
    }
  }
  ::munmap(region, kRegionBytes);
}

}  // namespace model::detail
