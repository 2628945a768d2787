// Large-page advice for the whole large pages of a range, and the process-wide cache of empty regions.
#include "core/detail/LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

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

}  // namespace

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
