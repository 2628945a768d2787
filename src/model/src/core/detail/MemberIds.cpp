// Block-wise upkeep of an ascending id list: local inserts and erases, block splits and joins, block starts.
#include "core/detail/MemberIds.h"

#include <algorithm>
#include <new>

#include "core/detail/RegionBlocks.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
RegionBlocks& MemberIds::FullSizeBlocks() {
  // Never destroyed: a model that outlives the static objects still gives its blocks back. Blocks are rounded up
  // to keep them aligned.
  static RegionBlocks* const blocks = new RegionBlocks((kFullSizeBlockBytes + 15) / 16 * 16);
  return *blocks;
}

void* MemberIds::AllocateBlock(size_t bytes) {
  return bytes == kFullSizeBlockBytes ? FullSizeBlocks().Take() : ::operator new(bytes);
}

void MemberIds::FreeBlock(void* block, size_t bytes) {
  if (bytes == kFullSizeBlockBytes) {
    FullSizeBlocks().Give(block);
  } else {
    ::operator delete(block, bytes);
  }
}

std::vector<std::span<std::byte>> MemberIds::StockFor(size_t count, size_t lists) {
  // Each list ends in a block of its own, which may be partly filled.
  return FullSizeBlocks().Stock((count + kMaxBlock - 1) / kMaxBlock + lists);
}

void MemberIds::ReleaseStock() {
  FullSizeBlocks().ReleaseIdle();
}

MemberIds::MemberIds(std::initializer_list<EntityId> ids) : MemberIds(std::span(ids.begin(), ids.size())) {}

MemberIds::MemberIds(std::span<const EntityId> ids) {
  std::vector<EntityId> sorted(ids.begin(), ids.end());
  std::ranges::sort(sorted);
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (size_t first = 0; first < sorted.size(); first += kMaxBlock) {
    const size_t last = std::min(sorted.size(), first + kMaxBlock);
    blocks_.emplace_back(sorted.begin() + static_cast<std::ptrdiff_t>(first),
                         sorted.begin() + static_cast<std::ptrdiff_t>(last));
  }
  size_ = sorted.size();
  Renumber(0);
}

MemberIds::Iterator MemberIds::At(size_t index) const {
  if (index >= size_) return end();
  if (blocks_.size() == 1) return {blocks_.data(), index};
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
  const size_t block = static_cast<size_t>(after - starts_.begin()) - 1;
  return {blocks_.data() + block, index - starts_[block]};
}

std::vector<EntityId> MemberIds::ToVector() const {
  std::vector<EntityId> ids;
  ids.reserve(size_);
  for (const Block& block : blocks_) ids.insert(ids.end(), block.begin(), block.end());
  return ids;
}

MemberIds::Block MemberIds::FullSizeBlock() {
  Block block;
  block.reserve(kMaxBlock + 1);
  return block;
}

void MemberIds::AppendInParallel(size_t count, const std::function<void(size_t, size_t, EntityId*)>& write) {
  if (count == 0) return;
  const AppendedSlots slots = AppendUnwritten(count);
  // New block b holds the positions from b * kMaxBlock on; a range of positions fills the blocks starting in it.
  parallel::ParallelFor(count, [&](size_t begin, size_t end) {
    for (size_t b = (begin + kMaxBlock - 1) / kMaxBlock; b * kMaxBlock < end; ++b) {
      const size_t first = b * kMaxBlock;
      write(first, std::min(count, first + kMaxBlock), &slots[first]);
    }
  });
}

MemberIds::AppendedSlots MemberIds::AppendUnwritten(size_t count) {
  const size_t first_block = blocks_.size();
  if (count == 0) return AppendedSlots(blocks_.data() + first_block);
  const size_t new_blocks = (count + kMaxBlock - 1) / kMaxBlock;
  blocks_.reserve(first_block + new_blocks);
  for (size_t b = 0; b < new_blocks; ++b) {
    blocks_.push_back(FullSizeBlock());
    blocks_.back().resize(std::min(kMaxBlock, count - b * kMaxBlock));
  }
  size_ += count;
  Renumber(first_block);
  return AppendedSlots(blocks_.data() + first_block);
}

size_t MemberIds::FindBlock(EntityId id) const {
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), id,
                                      [](EntityId value, const Block& block) { return value < block.front(); });
  return after == blocks_.begin() ? 0 : static_cast<size_t>(after - blocks_.begin()) - 1;
}

MemberIds::Iterator MemberIds::SearchLowerBound(EntityId id) const {
  const size_t b = FindBlock(id);
  const Block& block = blocks_[b];
  const auto at = std::lower_bound(block.begin(), block.end(), id);
  // Past this block's last id means the next block's first: `id` is at most the list's last id.
  if (at == block.end()) return {blocks_.data() + b + 1, 0};
  return {blocks_.data() + b, static_cast<size_t>(at - block.begin())};
}

bool MemberIds::Contains(EntityId id) const {
  const Iterator at = LowerBound(id);
  return at != end() && *at == id;
}

void MemberIds::InsertInBlocks(Iterator at, EntityId id) {
  ++size_;
  if (blocks_.empty()) {
    blocks_.push_back({id});
    Renumber(0);
    return;
  }
  size_t b = static_cast<size_t>(at.block_ - blocks_.data());
  size_t offset = at.offset_;
  if (b == blocks_.size()) {
    b = blocks_.size() - 1;
    offset = blocks_[b].size();
    // Appending to a full last block starts a new one, so a list built in order keeps full blocks.
    if (offset >= kMaxBlock) {
      blocks_.push_back(FullSizeBlock());
      blocks_.back().push_back(id);
      Renumber(b + 1);
      return;
    }
  }
  blocks_[b].insert(blocks_[b].begin() + static_cast<std::ptrdiff_t>(offset), id);
  SplitIfFull(b);
  Renumber(b + 1);
}

void MemberIds::EraseAt(Iterator at) {
  const size_t b = static_cast<size_t>(at.block_ - blocks_.data());
  Block& block = blocks_[b];
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(at.offset_));
  --size_;
  // A block that keeps ids and still holds more than a block together with each neighbour stays as it is; only the
  // later block starts move down, without a walk over every later block.
  const bool joins_previous = b > 0 && blocks_[b - 1].size() + block.size() <= kMaxBlock;
  const bool joins_next = b + 1 < blocks_.size() && block.size() + blocks_[b + 1].size() <= kMaxBlock;
  if (block.empty() || joins_previous || joins_next) {
    Settle(b);
    return;
  }
  for (size_t i = b + 1; i < starts_.size(); ++i) --starts_[i];
}

bool MemberIds::Insert(EntityId id) {
  const Iterator at = LowerBound(id);
  if (at != end() && *at == id) return false;
  InsertAt(at, id);
  return true;
}

bool MemberIds::Erase(EntityId id) {
  const Iterator at = LowerBound(id);
  if (at == end() || *at != id) return false;
  EraseAt(at);
  return true;
}

void MemberIds::EraseSorted(std::span<const EntityId> ascending) {
  if (ascending.empty() || empty()) return;
  const size_t first = FindBlock(ascending.front());
  size_t b = first;
  size_t removed = 0;
  auto next = ascending.begin();
  while (next != ascending.end()) {
    // The block that would hold the next id, searched only among the blocks from the current one on.
    const auto after = std::upper_bound(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, blocks_.end(), *next,
                                        [](EntityId value, const Block& block) { return value < block.front(); });
    b = static_cast<size_t>(after - blocks_.begin()) - 1;
    Block& block = blocks_[b];
    const bool last_block = b + 1 == blocks_.size();
    auto out = std::lower_bound(block.begin(), block.end(), *next);
    for (auto in = out; in != block.end(); ++in) {
      while (next != ascending.end() && *next < *in) ++next;
      if (next != ascending.end() && *next == *in) continue;
      *out++ = *in;
    }
    removed += static_cast<size_t>(block.end() - out);
    block.erase(out, block.end());
    // Ids of this block's range that were absent are skipped; the rest belong to later blocks.
    while (next != ascending.end() && (last_block || *next < blocks_[b + 1].front())) ++next;
  }
  if (removed == 0) return;
  size_ -= removed;
  Settle(first);
}

void MemberIds::Clear() {
  blocks_.clear();
  starts_.clear();
  size_ = 0;
}

void MemberIds::Reserve(size_t count) {
  blocks_.reserve(count / kMaxBlock + 1);
}

void MemberIds::SplitIfFull(size_t b) {
  Block& block = blocks_[b];
  if (block.size() <= kMaxBlock) return;
  const auto middle = block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2);
  Block upper(middle, block.end());
  block.erase(middle, block.end());
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
}

void MemberIds::Settle(size_t first_touched) {
  // Neighbours that fit in one block are joined, so every two neighbours together hold more than a block and the
  // number of blocks stays proportional to the list's size.
  size_t kept = first_touched;
  for (size_t read = first_touched; read < blocks_.size(); ++read) {
    Block& block = blocks_[read];
    if (block.empty()) continue;
    if (kept > 0 && blocks_[kept - 1].size() + block.size() <= kMaxBlock) {
      blocks_[kept - 1].insert(blocks_[kept - 1].end(), block.begin(), block.end());
      continue;
    }
    if (kept != read) blocks_[kept] = std::move(block);
    ++kept;
  }
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(kept), blocks_.end());
  Renumber(first_touched > 0 ? first_touched - 1 : 0);
}

void MemberIds::Renumber(size_t from) {
  // A single block needs no starts; the table is rebuilt whole when a second block appears.
  if (blocks_.size() <= 1) {
    starts_.clear();
    return;
  }
  size_t i = std::min(from, starts_.size());
  starts_.resize(blocks_.size());
  if (i == 0) {
    starts_[0] = 0;
    i = 1;
  }
  for (; i < blocks_.size(); ++i) starts_[i] = starts_[i - 1] + blocks_[i - 1].size();
}

bool operator==(const MemberIds& a, const MemberIds& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const MemberIds& a, const std::vector<EntityId>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace model::detail
