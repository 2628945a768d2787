// The process-wide cache of kept blocks.
#include "core/detail/MemoryRegions.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <utility>

#include "model/ModelMemory.h"

namespace model::detail {
namespace {

// Memory handed back to the system and taken again costs far more than reusing it: on virtual machines the
// returned pages go back to the host, and taking them again costs 1 to 3 seconds per gigabyte where reusing kept
// ones costs a tenth of that. The budget stays small next to a large model so that an idle program does not sit on
// memory it no longer uses.
constexpr size_t kKeptBytes = size_t{256} << 20;

struct KeptBlocks {
  std::mutex mutex;
  // Per kept block, its size class and start; a fixed table, so that giving back never allocates.
  std::array<std::pair<size_t, void*>, kKeptBytes / kRegionBytes> blocks{};
  size_t count = 0;
  size_t bytes = 0;
};

// What takers hold now, kept blocks left out.
std::atomic<uint64_t> taken_bytes{0};

KeptBlocks& Kept() {
  // Never destroyed: blocks may come back from static objects during exit.
  static KeptBlocks* const kept = new KeptBlocks();
  return *kept;
}

// Powers of two, so that an array dropped by one large edit fits the next edit of about its size; a region is
// its own class.
size_t SizeClass(size_t bytes) {
  return std::bit_ceil(std::max(bytes, kRegionBytes));
}

// Pages are left to the system's default page size: asking for large pages on these virtual machines made the
// first touch of fresh memory up to twenty times slower whenever the host had to find them.
void* MapAligned(size_t size) {
  // A region more is mapped so that an aligned block lies inside; the rest goes back at once.
  const size_t mapped_size = size + kRegionBytes;
  void* mapped = ::mmap(nullptr, mapped_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t block = (start + kRegionBytes - 1) & ~(uintptr_t{kRegionBytes} - 1);
  if (block > start) ::munmap(mapped, block - start);
  const uintptr_t tail = block + size;
  if (start + mapped_size > tail) ::munmap(reinterpret_cast<void*>(tail), start + mapped_size - tail);
  return reinterpret_cast<void*>(block);
}

}  // namespace

void* TakeKeptMemory(size_t bytes) {
  const size_t size = SizeClass(bytes);
  KeptBlocks& kept = Kept();
  taken_bytes.fetch_add(size, std::memory_order_relaxed);
  {
    std::scoped_lock lock(kept.mutex);
    const auto end = kept.blocks.begin() + static_cast<std::ptrdiff_t>(kept.count);
    // The most recently kept block of the class, whose pages are likeliest still mapped.
    const auto found = std::find_if(std::make_reverse_iterator(end), kept.blocks.rend(),
                                    [size](const auto& block) { return block.first == size; });
    if (found != kept.blocks.rend()) {
      void* block = found->second;
      *found = kept.blocks[--kept.count];
      kept.bytes -= size;
      return block;
    }
  }
  try {
    return MapAligned(size);
  } catch (const std::bad_alloc&) {
    taken_bytes.fetch_sub(size, std::memory_order_relaxed);
    throw;
  }
}

void GiveKeptMemory(void* memory, size_t bytes) {
  const size_t size = SizeClass(bytes);
  KeptBlocks& kept = Kept();
  taken_bytes.fetch_sub(size, std::memory_order_relaxed);
  {
    std::scoped_lock lock(kept.mutex);
    if (kept.bytes + size <= kKeptBytes) {
      kept.blocks[kept.count++] = {size, memory};
      kept.bytes += size;
      return;
    }
  }
  ::munmap(memory, size);
}

}  // namespace model::detail

namespace model {

uint64_t RegionBytesInUse() {
  return detail::taken_bytes.load(std::memory_order_relaxed);
}

}  // namespace model
