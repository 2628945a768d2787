/*
 * Keeps bounding boxes over blocks of vertex ids in four levels of hash maps, so that a change
 * costs work near the touched ids. Build measures the whole list in parallel and folds each level
 * into the next. Update recomputes the touched blocks at the lowest level, then their ancestors
 * upwards, since each level reads the one below it. Span only unites the top level.
 */
#include "core/detail/VertexSpanTree.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/detail/DerivedEntries.h"
#include "core/detail/MemberIds.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

void SortUnique(std::vector<uint64_t>& keys) {
  std::ranges::sort(keys);
  keys.erase(std::ranges::unique(keys).begin(), keys.end());
}

}  // namespace

void VertexSpanTree::Clear() {
  for (Level& level : levels_) level = Level{};
  valid_ = false;
}

void VertexSpanTree::Build(const RecordStore& records, const ElementBoundsTable& bounds, const MemberIds& vertices) {
  Clear();
  // The list is ascending, so each range of it yields its lowest blocks in order; neighbouring ranges may share
  // one, which the merge unites.
  std::vector<std::vector<std::pair<uint64_t, BBox3>>> parts(parallel::RangeCount(vertices.size()));
  // Each range writes only its own element of `parts`, so the threads need no lock; the maps are
  // filled afterwards on the calling thread.
  parallel::ParallelForRanges(vertices.size(), [&](size_t range, size_t begin, size_t end) {
    std::vector<std::pair<uint64_t, BBox3>>& blocks = parts[range];
    auto id = vertices.At(begin);
    for (size_t i = begin; i < end; ++i, ++id) {
      const std::optional<BBox3> box = bounds.Bounds(records, *id);
      if (!box) continue;
      const uint64_t block = id->GetValue() >> kShift;
      // Ids ascend within a range, so comparing with the last block is enough to keep one entry
      // per block.
      if (blocks.empty() || blocks.back().first != block) blocks.emplace_back(block, BBox3{});
      blocks.back().second.Grow(*box);
    }
  });
  size_t count = 0;
  for (const auto& blocks : parts) count += blocks.size();
  levels_[0].Reserve(count);
  for (const auto& blocks : parts) {
    for (const auto& [block, box] : blocks) (*levels_[0].TryEmplace(block).first).Grow(box);
  }
  for (int level = 1; level < kLevels; ++level) {
    levels_[level - 1].ForEach([&](uint64_t child, const BBox3& child_box) {
      (*levels_[level].TryEmplace(child >> kShift).first).Grow(child_box);
    });
  }
  valid_ = true;
}

void VertexSpanTree::Update(const RecordStore& records, const ElementBoundsTable& bounds, const MemberIds& vertices,
                            std::span<const EntityId> touched) {
  std::vector<uint64_t> blocks;
  blocks.reserve(touched.size());
  for (const EntityId id : touched) blocks.push_back(id.GetValue() >> kShift);
  SortUnique(blocks);
  for (const uint64_t block : blocks) {
    std::optional<BBox3> box;
    // The end is inclusive: block 2 covers ids 128 to 191.
    const EntityId end(((block + 1) << kShift) - 1);
    for (auto at = vertices.LowerBound(EntityId(block << kShift)); at != vertices.end() && *at <= end; ++at) {
      Grow(box, bounds.Bounds(records, *at));
    }
    // A block left without a box is erased here, so deleted vertices stop counting and the parents
    // computed next no longer find it.
    Store(levels_[0], block, box);
  }
  for (int level = 1; level < kLevels; ++level) {
    // Blocks with a common parent become equal, as 64 and 65 both give 1, so duplicates are
    // removed again before recomputing.
    for (uint64_t& block : blocks) block >>= kShift;
    SortUnique(blocks);
    for (const uint64_t block : blocks) Store(levels_[level], block, FromChildren(level, block));
  }
}

std::optional<BBox3> VertexSpanTree::Span() const {
  std::optional<BBox3> span;
  levels_[kLevels - 1].ForEach([&](uint64_t, const BBox3& box) { Grow(span, box); });
  return span;
}

bool VertexSpanTree::operator==(const VertexSpanTree& other) const {
  if (valid_ != other.valid_) return false;
  for (int level = 0; level < kLevels; ++level) {
    // Equal sizes, together with every block here being found there, rule out extra blocks in the
    // other tree.
    if (levels_[level].Size() != other.levels_[level].Size()) return false;
    bool same = true;
    levels_[level].ForEach([&](uint64_t block, const BBox3& box) {
      const BBox3* found = other.levels_[level].Find(block);
      same = same && found != nullptr && *found == box;
    });
    if (!same) return false;
  }
  return true;
}

void VertexSpanTree::Store(Level& level, uint64_t block, const std::optional<BBox3>& box) {
  if (box) {
    *level.TryEmplace(block).first = *box;
  } else {
    level.Erase(block);
  }
}

std::optional<BBox3> VertexSpanTree::FromChildren(int level, uint64_t block) const {
  std::optional<BBox3> box;
  const Level& children = levels_[level - 1];
  if (children.Empty()) return box;
  const uint64_t first = block << kShift;
  // Recomputing from all 64 possible children, rather than growing the old box, lets a parent
  // shrink.
  for (uint64_t child = first; child < first + (uint64_t{1} << kShift); ++child) {
    if (const BBox3* found = children.Find(child)) Grow(box, *found);
  }
  return box;
}

}  // namespace model::detail
