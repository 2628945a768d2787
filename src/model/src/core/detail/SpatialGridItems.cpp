// The grid's paged record of registered blocks: registering and forgetting ids.
#include "core/detail/SpatialGridItems.h"

#include "core/detail/MemoryRegions.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// From this many pages on, laying them out is worth the threads.
constexpr size_t kParallelPages = 64;

}  // namespace

CellRange* GridItemBlocks::Claim(EntityId id) {
  const uint64_t index = id.GetValue() / kPageSize;
  const uint64_t entry = id.GetValue() % kPageSize;
  if (index >= pages_.size()) pages_.resize(index + 1);
  Page& page = pages_[index];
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
  const uint64_t index = id.GetValue() / kPageSize;
  const uint64_t entry = id.GetValue() % kPageSize;
  if (index >= pages_.size() || pages_[index].count == 0 || pages_[index].present[entry] == 0) return false;
  Page& page = pages_[index];
  page.present[entry] = 0;
  --size_;
  // A page whose ids all went gives its storage back.
  if (--page.count == 0) page = Page{};
  return true;
}

void GridItemBlocks::ClaimAll(std::span<const EntityId> ids) {
  std::vector<uint8_t> needed(pages_.size());
  for (const EntityId id : ids) {
    const uint64_t index = id.GetValue() / kPageSize;
    if (index >= needed.size()) needed.resize(index + 1);
    needed[index] = 1;
  }
  if (pages_.size() < needed.size()) pages_.resize(needed.size());
  parallel::ParallelFor(needed.size(), kParallelPages, [&](size_t begin, size_t end) {
    for (size_t index = begin; index < end; ++index) {
      Page& page = pages_[index];
      if (needed[index] == 0 || page.count != 0) continue;
      page.blocks.reserve(kPageSize);
      parallel::MapPagesInParallel(page.blocks.data(), kPageSize * sizeof(CellRange));
      page.blocks.resize(kPageSize);
      page.present.resize(kPageSize);
    }
  });
  for (const EntityId id : ids) Claim(id);
}

}  // namespace model::detail
