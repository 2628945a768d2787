// Kept memory comes back aligned and whole, and resizing large arrays with their pages mapped in, or filled, from
// several threads keeps what was there and fills the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/detail/MemoryRegions.h"

namespace model::detail {
namespace {

TEST(KeptMemory, EveryBlockIsAlignedWritableAndReusedForItsSizeClass) {
  // A region, sizes just above one and between powers of two, and a block large enough to span many regions.
  const size_t sizes[] = {kRegionBytes, kRegionBytes + 1, 3 * kRegionBytes, 9 * kRegionBytes + 4096};
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(TakeKeptMemory(size));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % kRegionBytes, 0u);
    std::memset(block, 0x5a, size);
    // A region taken meanwhile must neither be this block nor lose its own alignment.
    void* region = TakeRegion();
    EXPECT_NE(region, block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % kRegionBytes, 0u);
    GiveRegion(region);
    GiveKeptMemory(block, size);
    EXPECT_EQ(TakeKeptMemory(size), block);
    GiveKeptMemory(block, size);
  }
}

TEST(ResizeMappedInParallel, KeepsTheEntriesAndFillsTheGrowthWhateverItsSize) {
  // Growths below a region, of a region and of many regions, from an empty vector and from a filled one.
  const size_t region_entries = kRegionBytes / sizeof(uint32_t);
  const size_t sizes[] = {0, 3, region_entries - 1, region_entries, 5 * region_entries + 17, 2};
  std::vector<uint32_t> values;
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    const size_t before = values.size();
    for (size_t i = 0; i < before; ++i) values[i] = static_cast<uint32_t>(i);
    ResizeMappedInParallel<uint32_t>(values, size, 0xabcdef01u);
    ASSERT_EQ(values.size(), size);
    for (size_t i = 0; i < size; ++i) {
      const uint32_t expected = i < before ? static_cast<uint32_t>(i) : 0xabcdef01u;
      if (values[i] != expected) FAIL() << "entry " << i << " holds " << values[i];
    }
  }
}

TEST(ResizeFilledInParallel, KeepsTheEntriesFillsTheGrowthAndShrinks) {
  // Growths filled on the calling thread and on workers, from empty and from a filled vector, a shrink, and a
  // growth after the shrink, whose entries were set before and must be set again.
  const size_t sizes[] = {0, 3, 70'000, 2'500'000, 10, 300'000};
  UnsetVector<uint32_t> values;
  uint32_t fill = 0xabcdef00u;
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    const size_t before = std::min(values.size(), size);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint32_t>(i);
    ResizeFilledInParallel<uint32_t>(values, size, ++fill);
    ASSERT_EQ(values.size(), size);
    for (size_t i = 0; i < size; ++i) {
      const uint32_t expected = i < before ? static_cast<uint32_t>(i) : fill;
      if (values[i] != expected) FAIL() << "entry " << i << " holds " << values[i];
    }
  }
}

}  // namespace
}  // namespace model::detail
