// Fixed-size blocks from shared regions: carving the regions and giving them back.
#include "core/detail/RegionBlocks.h"

#include <algorithm>

#include "core/detail/MemoryRegions.h"

namespace model::detail {

// Hands out equal blocks cut from large regions and gives regions back once they stand empty. Take
// and Give move a block between the free list and its user, while a count per region follows how
// many are out; a block's region is found from its address alone. AddRegion and ReleaseRegion take
// no lock themselves and rely on the caller holding it.
RegionBlocks::RegionBlocks(size_t block_bytes) : block_bytes_(block_bytes) {}

RegionBlocks::~RegionBlocks() {
  for (const auto& [region, used] : in_use_) GiveRegion(reinterpret_cast<void*>(region));
}

uintptr_t RegionBlocks::RegionOf(const void* block) {
  // Works only because regions start at multiples of their size, a power of two.
  return reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kRegionBytes} - 1);
}

void* RegionBlocks::Take() {
  std::scoped_lock lock(mutex_);
  if (free_.empty()) AddRegion();
  void* block = free_.back();
  free_.pop_back();
  const uintptr_t region = RegionOf(block);
  if (region == spare_) spare_ = 0;
  ++in_use_[region];
  return block;
}

void RegionBlocks::Give(void* block) {
  std::scoped_lock lock(mutex_);
  const uintptr_t region = RegionOf(block);
  // Listed before the count is checked, so that ReleaseRegion drops this block too.
  free_.push_back(block);
  if (--in_use_[region] != 0) return;
  if (spare_ == 0) {
    spare_ = region;
  } else {
    ReleaseRegion(region);
  }
}

std::vector<std::span<std::byte>> RegionBlocks::Stock(size_t count) {
  std::scoped_lock lock(mutex_);
  std::vector<std::span<std::byte>> added;
  while (free_.size() < count) {
    AddRegion();
    // The region's lowest block, its start, is the last one AddRegion listed.
    added.emplace_back(static_cast<std::byte*>(free_.back()), kRegionBytes);
  }
  return added;
}

void RegionBlocks::ReleaseIdle() {
  std::scoped_lock lock(mutex_);
  // Gathered first, as ReleaseRegion erases from the map being walked.
  std::vector<uintptr_t> idle;
  for (const auto& [region, used] : in_use_) {
    if (used == 0 && region != spare_) idle.push_back(region);
  }
  for (const uintptr_t region : idle) ReleaseRegion(region);
}

void RegionBlocks::AddRegion() {
  const auto region = reinterpret_cast<uintptr_t>(TakeRegion());
  in_use_[region] = 0;
  // Highest first, so that blocks are taken in address order.
  for (size_t offset = (kRegionBytes / block_bytes_) * block_bytes_; offset >= block_bytes_;) {
    offset -= block_bytes_;
    free_.push_back(reinterpret_cast<void*>(region + offset));
  }
}

void RegionBlocks::ReleaseRegion(uintptr_t region) {
  // A block left listed would let Take hand out memory already given back.
  std::erase_if(free_, [&](void* block) { return RegionOf(block) == region; });
  in_use_.erase(region);
  GiveRegion(reinterpret_cast<void*>(region));
}

}  // namespace model::detail
