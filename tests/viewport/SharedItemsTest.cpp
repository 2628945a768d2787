// Tests of the chunk-shared item list made chunk by chunk side by side.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "detail/QueryGeometry.h"
#include "detail/SharedItems.h"

namespace viewport::detail {
namespace {

using Items = SharedItems<size_t, 2>;  // chunks of four

// Chunk c filled with counts[c] items numbered from 4c on, so that item k of a list made whole is k.
std::optional<Items> MadeFromChunks(const std::vector<size_t>& counts) {
  return Items::FromChunks(
      counts.size(),
      [&](size_t chunk, std::vector<size_t>& items) {
        for (size_t k = 0; k < counts[chunk]; ++k) items.push_back(chunk * Items::kChunkSize + k);
      },
      ForEachChunk);
}

TEST(SharedItemsTest, AListMadeFromChunksIsWholeOnlyWhenEveryChunkButTheLastIsFull) {
  struct Row {
    const char* name;
    std::vector<size_t> counts;
    std::optional<size_t> size;  // none when the chunks cannot make a list
  };
  const Row rows[] = {
      {"no chunks", {}, 0},
      {"full chunks and a short last one", {4, 4, 1}, 9},
      {"only full chunks", {4, 4}, 8},
      {"an empty last chunk is dropped", {4, 4, 0}, 8},
      {"a short chunk before the last", {4, 3, 4}, std::nullopt},
      {"an overfull chunk", {4, 5}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<Items> made = MadeFromChunks(row.counts);
    ASSERT_EQ(made.has_value(), row.size.has_value());
    if (!made) continue;
    ASSERT_EQ(made->size(), *row.size);
    // Appending goes on where the chunks ended, as if every item had been appended one by one.
    made->push_back(*row.size);
    made->push_back(*row.size + 1);
    for (size_t k = 0; k < made->size(); ++k) EXPECT_EQ((*made)[k], k);
  }
}

// Enough chunks to be made on several threads.
TEST(SharedItemsTest, ManyChunksMadeSideBySideHoldEveryItemInItsPlace) {
  const std::vector<size_t> counts(1000, Items::kChunkSize);
  const std::optional<Items> made = MadeFromChunks(counts);
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(made->size(), 4000u);
  for (size_t k = 0; k < made->size(); ++k) ASSERT_EQ((*made)[k], k);
}

}  // namespace
}  // namespace viewport::detail
