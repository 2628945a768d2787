// Blocks of one size carved from the shared memory regions. A model of a million faces holds several hundred
// megabytes of record chunks; carving them from kept regions lets the next model reuse the memory of the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace model::detail {

// Shared by every thread. A region goes back to the process-wide region cache when its last block comes back,
// except one empty region kept for the next taker, so that a small model made and dropped over and over does not
// carve a region each time.
class RegionBlocks {
 public:
  // `block_bytes` is at most kRegionBytes and a multiple of 16, so that every block is aligned for any object.
  explicit RegionBlocks(size_t block_bytes);
  RegionBlocks(const RegionBlocks&) = delete;
  RegionBlocks& operator=(const RegionBlocks&) = delete;
  ~RegionBlocks();

  // An unused block, its bytes unspecified; throws std::bad_alloc when the system refuses a new region.
  void* Take();
  // A block that Take returned and that is no longer used.
  void Give(void* block);
  // Adds regions until at least `count` blocks are free and returns the regions it added, whose pages the caller may
  // map in ahead of the takes; throws std::bad_alloc as Take does.
  std::vector<std::span<std::byte>> Stock(size_t count);
  // Gives back the regions of which no block is taken, such as those Stock added, but the one kept for the next
  // taker, if any.
  void ReleaseIdle();

 private:
  static uintptr_t RegionOf(const void* block);
  void AddRegion();
  void ReleaseRegion(uintptr_t region);

  const size_t block_bytes_;
  std::mutex mutex_;
  std::vector<void*> free_;
  std::unordered_map<uintptr_t, size_t> in_use_;  // per region start, its blocks out
  uintptr_t spare_ = 0;                           // an empty region kept, or 0
};

}  // namespace model::detail
