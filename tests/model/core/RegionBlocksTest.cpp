// Tests of the region block pool: blocks never overlap, keep their bytes, and regions come and go safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/detail/MemoryRegions.h"
#include "core/detail/RegionBlocks.h"

namespace model::detail {
namespace {

constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kBlocksPerRegion = kRegionBytes / kBlockBytes;

// Fills a block with a byte pattern of its own.
void Stamp(void* block, size_t number) {
  std::memset(block, static_cast<int>(number % 251), kBlockBytes);
}
bool HasStamp(const void* block, size_t number) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  return std::all_of(bytes, bytes + kBlockBytes, [&](unsigned char b) { return b == number % 251; });
}

TEST(RegionBlocks, BlocksOfSeveralRegionsAreDistinctAndKeepTheirBytes) {
  RegionBlocks pool(kBlockBytes);
  std::vector<void*> blocks;
  for (size_t i = 0; i < 3 * kBlocksPerRegion + 5; ++i) {
    blocks.push_back(pool.Take());
    Stamp(blocks.back(), i);
  }
  std::vector<uintptr_t> starts;
  for (void* block : blocks) starts.push_back(reinterpret_cast<uintptr_t>(block));
  std::ranges::sort(starts);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], kBlockBytes);
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(HasStamp(blocks[i], i)) << i;
  for (void* block : blocks) pool.Give(block);
}

// Giving back whole regions releases them while blocks of other regions stay in use and keep their bytes; blocks
// taken afterwards are usable again.
TEST(RegionBlocks, ReleasingRegionsSparesTheBlocksStillInUse) {
  RegionBlocks pool(kBlockBytes);
  std::vector<void*> blocks;
  for (size_t i = 0; i < 4 * kBlocksPerRegion; ++i) {
    blocks.push_back(pool.Take());
    Stamp(blocks.back(), i);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i % 3 != 0) pool.Give(blocks[i]);
  }
  for (size_t i = 0; i < blocks.size(); i += 3) EXPECT_TRUE(HasStamp(blocks[i], i)) << i;
  for (size_t i = 0; i < blocks.size(); i += 3) pool.Give(blocks[i]);
  std::vector<void*> again;
  for (size_t i = 0; i < 2 * kBlocksPerRegion; ++i) {
    again.push_back(pool.Take());
    Stamp(again.back(), i);
  }
  for (size_t i = 0; i < again.size(); ++i) EXPECT_TRUE(HasStamp(again[i], i)) << i;
  for (void* block : again) pool.Give(block);
}

}  // namespace
}  // namespace model::detail
