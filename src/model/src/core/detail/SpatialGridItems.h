// The spatial grid's record of each registered id's block, in pages indexed by the id.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/Id.h"

namespace model::detail {

// The inclusive corner cells of a block.
struct CellRange {
  int64_t i0 = 0;
  int64_t j0 = 0;
  int64_t k0 = 0;
  int64_t i1 = 0;
  int64_t j1 = 0;
  int64_t k1 = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// A context's vertex and edge ids are dense, so a lookup is two array reads where a hash table would probe at
// random, and ids registered in ascending order fill their pages one after another. The pages run from the first
// one holding an id, so that a small grid of recent ids in a model of millions costs what it holds.
class GridItemBlocks {
 public:
  // The number of registered ids.
  uint64_t Size() const { return size_; }
  // The pages from the first to the last that ever held an id, which the record's fixed memory follows.
  uint64_t PagesSpanned() const { return pages_.size(); }

  const CellRange* Find(EntityId id) const {
    const Page* page = PageOf(id);
    const uint64_t entry = id.GetValue() % kPageSize;
    return page == nullptr || page->present[entry] == 0 ? nullptr : &page->blocks[entry];
  }
  // Registers `id` under `block`, replacing an earlier registration.
  void Set(EntityId id, const CellRange& block) { *Claim(id) = block; }
  // Forgets `id`; false when it was not registered.
  bool Erase(EntityId id);
  // Asks the memory for the entry of `id`, so that lookups that follow overlap their misses.
  void Prefetch(EntityId id) const {
    if (const Page* page = PageOf(id)) __builtin_prefetch(&page->blocks[id.GetValue() % kPageSize]);
  }

  // Registers each of `ids` under a block the caller then stores through Claimed, so that several threads may
  // fill the blocks. The pages are laid out on several threads too: most of their cost is the memory's first touch.
  void ClaimAll(std::span<const EntityId> ids);
  // The block of a registered id, to be written; blocks of distinct ids may be written from different threads.
  CellRange& Claimed(EntityId id) {
    return pages_[id.GetValue() / kPageSize - first_page_].blocks[id.GetValue() % kPageSize];
  }

 private:
  static constexpr uint64_t kPageSize = 1024;

  // An empty page has no storage.
  struct Page {
    std::vector<CellRange> blocks;
    std::vector<uint8_t> present;
    uint32_t count = 0;
  };

  const Page* PageOf(EntityId id) const {
    const uint64_t page = id.GetValue() / kPageSize;
    if (page < first_page_ || page - first_page_ >= pages_.size()) return nullptr;
    const Page& found = pages_[page - first_page_];
    return found.count != 0 ? &found : nullptr;
  }
  // Makes pages_ cover the pages numbered `first` to `last`, inclusive, beside those it covers.
  void Cover(uint64_t first, uint64_t last);
  // The entry of `id`, registered with an unspecified block if it was not.
  CellRange* Claim(EntityId id);

  std::vector<Page> pages_;  // pages_[n] is page number first_page_ + n
  uint64_t first_page_ = 0;
  uint64_t size_ = 0;
};

}  // namespace model::detail
