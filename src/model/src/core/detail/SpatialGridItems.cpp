// The grid's paged record of registered blocks: registering and forgetting ids.
#include "core/detail/SpatialGridItems.h"

#include <algorithm>

#include "core/detail/MemoryRegions.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// From this many pages on, laying them out is worth the threads.
constexpr size_t kParallelPages = 64;

}  // namespace

void GridItemBlocks::Cover(uint64_t first, uint64_t last) {
  if (pages_.empty()) {
    first_page_ = first;
    pages_.resize(last - first + 1);
    return;
  }
  // Pages added in front keep pages_[n] at number first_page_ + n: going from first page 5 to 3
  // inserts two, and only then may first_page_ change.
  if (first < first_page_) {
    pages_.insert(pages_.begin(), first_page_ - first, Page{});
    first_page_ = first;
  }
  if (last - first_page_ >= pages_.size()) pages_.resize(last - first_page_ + 1);
}

// Id 2050 falls in page 2, entry 2. An id already present keeps its block and is not counted
// again.
CellRange* GridItemBlocks::Claim(EntityId id) {
  const uint64_t index = id.GetValue() / kPageSize;
  const uint64_t entry = id.GetValue() % kPageSize;
  Cover(index, index);
  Page& page = pages_[index - first_page_];
  // A zero count means the page has no storage yet or ClaimAll has just laid it out; in the second
  // case the resizes change nothing.
  if (page.count == 0) {
    page.blocks.resize(kPageSize);
    page.present.resize(kPageSize);
  }
  if (page.present[entry] == 0) {
    page.present[entry] = 1;
    ++page.count;
    ++size_;
  }
  return &page.blocks[entry];
}

bool GridItemBlocks::Erase(EntityId id) {
  const Page* found = PageOf(id);
  const uint64_t entry = id.GetValue() % kPageSize;
  if (found == nullptr || found->present[entry] == 0) return false;
  Page& page = pages_[id.GetValue() / kPageSize - first_page_];
  page.present[entry] = 0;
  --size_;
  // A page whose ids all went gives its storage back.
  if (--page.count == 0) page = Page{};
  return true;
}

void GridItemBlocks::ClaimAll(std::span<const EntityId> ids) {
  if (ids.empty()) return;
  const auto [lowest, highest] = std::ranges::minmax(ids);
  // All growth of pages_ happens here, before the threads start, so each can fill its own pages
  // without the vector moving.
  Cover(lowest.GetValue() / kPageSize, highest.GetValue() / kPageSize);
  std::vector<uint8_t> needed(pages_.size());
  // Pages in the span that no id falls in stay unmarked and get no storage.
  for (const EntityId id : ids) needed[id.GetValue() / kPageSize - first_page_] = 1;
  parallel::ParallelFor(needed.size(), kParallelPages, [&](size_t begin, size_t end) {
    for (size_t index = begin; index < end; ++index) {
      Page& page = pages_[index];
      if (needed[index] == 0 || page.count != 0) continue;
      // Reserving allocates without writing the blocks, so the memory can be mapped before resize
      // fills it.
      page.blocks.reserve(kPageSize);
      parallel::MapPagesInParallel(page.blocks.data(), kPageSize * sizeof(CellRange));
      page.blocks.resize(kPageSize);
      page.present.resize(kPageSize);
    }
  });
  // Counting stays on one thread because size_ and the page counts are shared.
  for (const EntityId id : ids) Claim(id);
}

}  // namespace model::detail
