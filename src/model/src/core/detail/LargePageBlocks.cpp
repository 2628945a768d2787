// Fixed-size blocks from large-page regions: carving the regions and giving them back.
#include "core/detail/LargePageBlocks.h"

#include <algorithm>

#include "core/detail/LargePages.h"

namespace model::detail {

LargePageBlocks::LargePageBlocks(size_t block_bytes) : block_bytes_(block_bytes) {}

LargePageBlocks::~LargePageBlocks() {
  for (const auto& [region, used] : in_use_) GiveLargePageRegion(reinterpret_cast<void*>(region));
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
  const auto region = reinterpret_cast<uintptr_t>(TakeLargePageRegion());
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
  GiveLargePageRegion(reinterpret_cast<void*>(region));
}

}  // namespace model::detail
