// Tests of the region block pool: blocks never overlap, keep their bytes, regions come and go safely, and regions
// stocked ahead serve the takes after them and go when idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/detail/MemoryRegions.h"
#include "core/detail/RegionBlocks.h"
#include "model/ModelMemory.h"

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

// Stocked regions hold the blocks taken after them, so the takes carve nothing new; releasing the idle ones gives
// back every region none of whose blocks is out but the one kept for the next taker, and keeps the bytes of those
// in use.
TEST(RegionBlocks, StockedRegionsServeTheTakesAndGoWhenIdle) {
  RegionBlocks pool(kBlockBytes);
  const uint64_t before = RegionBytesInUse();
  const std::vector<std::span<std::byte>> stocked = pool.Stock(3 * kBlocksPerRegion);
  ASSERT_EQ(stocked.size(), 3u);
  EXPECT_EQ(RegionBytesInUse() - before, 3 * kRegionBytes);
  const auto in_stock = [&](const void* block) {
    return std::ranges::any_of(stocked, [&](std::span<std::byte> region) {
      const auto* byte = static_cast<const std::byte*>(block);
      return byte >= region.data() && byte + kBlockBytes <= region.data() + region.size();
    });
  };
  std::vector<void*> blocks;
  for (size_t i = 0; i < 2 * kBlocksPerRegion + 1; ++i) {
    blocks.push_back(pool.Take());
    EXPECT_TRUE(in_stock(blocks.back())) << i;
    Stamp(blocks.back(), i);
  }
  EXPECT_EQ(RegionBytesInUse() - before, 3 * kRegionBytes) << "the takes carved no region of their own";
  EXPECT_TRUE(pool.Stock(kBlocksPerRegion / 2).empty()) << "enough blocks are free already";

  // The blocks out span three regions; giving back all but the last leaves it in use and the other two empty.
  for (size_t i = 0; i + 1 < blocks.size(); ++i) pool.Give(blocks[i]);
  pool.ReleaseIdle();
  EXPECT_TRUE(HasStamp(blocks.back(), blocks.size() - 1));
  EXPECT_EQ(RegionBytesInUse() - before, 2 * kRegionBytes) << "the region in use and one spare";
  ASSERT_EQ(pool.Stock(4 * kBlocksPerRegion).size(), 3u);
  pool.ReleaseIdle();
  EXPECT_EQ(RegionBytesInUse() - before, 2 * kRegionBytes);
  pool.Give(blocks.back());
}

}  // namespace
}  // namespace model::detail
