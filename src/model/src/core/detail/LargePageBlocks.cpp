// Fixed-size blocks from large-page regions: mapping, carving and releasing the regions.
#include "core/detail/LargePageBlocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "core/detail/LargePages.h"

namespace model::detail {

LargePageBlocks::LargePageBlocks(size_t block_bytes) : block_bytes_(block_bytes) {}

LargePageBlocks::~LargePageBlocks() {
  for (const auto& [region, used] : in_use_) ::munmap(reinterpret_cast<void*>(region), kLargePageBytes);
}

uintptr_t LargePageBlocks::RegionOf(const void* block) {
  return reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kLargePageBytes} - 1);
}

void* LargePageBlocks::Take() {
  std::scoped_lock lock(mutex_);
  if (free_.empty()) AddRegion();
  void* block = free_.back();
  free_.pop_back();
  const uintptr_t region = RegionOf(block);
  if (region == spare_) spare_ = 0;
  ++in_use_[region];
  return block;
}

void LargePageBlocks::Give(void* block) {
  std::scoped_lock lock(mutex_);
  const uintptr_t region = RegionOf(block);
  free_.push_back(block);
  if (--in_use_[region] != 0) return;
  if (spare_ == 0) {
    spare_ = region;
  } else {
    ReleaseRegion(region);
  }
}

void LargePageBlocks::AddRegion() {
  // Twice the size is mapped so that an aligned large page lies inside; the rest goes back at once.
  void* mapped = ::mmap(nullptr, 2 * kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t region = (start + kLargePageBytes - 1) & ~(uintptr_t{kLargePageBytes} - 1);
  if (region > start) ::munmap(mapped, region - start);
  const uintptr_t tail = region + kLargePageBytes;
  if (start + 2 * kLargePageBytes > tail) ::munmap(reinterpret_cast<void*>(tail), start + 2 * kLargePageBytes - tail);
  AdviseLargePages(reinterpret_cast<void*>(region), kLargePageBytes);
  in_use_[region] = 0;
  // Highest first, so that blocks are taken in address order.
  for (size_t offset = (kLargePageBytes / block_bytes_) * block_bytes_; offset >= block_bytes_;) {
    offset -= block_bytes_;
    free_.push_back(reinterpret_cast<void*>(region + offset));
  }
}

void LargePageBlocks::ReleaseRegion(uintptr_t region) {
  std::erase_if(free_, [&](void* block) { return RegionOf(block) == region; });
  in_use_.erase(region);
  ::munmap(reinterpret_cast<void*>(region), kLargePageBytes);
}

}  // namespace model::detail
