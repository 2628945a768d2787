// Resizing large arrays with their pages mapped in from several threads keeps what was there and fills the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail/MemoryRegions.h"

namespace model::detail {
namespace {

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

}  // namespace
}  // namespace model::detail
