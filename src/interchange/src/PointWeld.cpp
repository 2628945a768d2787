// The table of welded points: linear probing over a power-of-two number of slots, at most half full.
#include "detail/PointWeld.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/UnsetVector.h"
#include "model/StopCheck.h"

namespace interchange::detail {

uint64_t PointWeld::HashOf(const Point& point) {
  // Adding zero turns -0 into +0.
  uint64_t h = std::bit_cast<uint64_t>(point.x + 0.0);
  h = (h ^ (h >> 29)) * 0x9E3779B97F4A7C15ull ^ std::bit_cast<uint64_t>(point.y + 0.0);
  h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull ^ std::bit_cast<uint64_t>(point.z + 0.0);
  return (h ^ (h >> 27)) * 0x94D049BB133111EBull;
}

void PointWeld::Reset(size_t points) {
  slots_.clear();
  Resize(std::bit_ceil(std::max<size_t>(16, 2 * points)), {});
}

uint32_t PointWeld::FindOrAdd(const Point& point, uint64_t hash, std::vector<Point>& points) {
  if (2 * (points.size() + 1) > slots_.size()) Resize(2 * slots_.size(), points);
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash >> shift_;; slot = (slot + 1) & mask) {
    const uint32_t index = slots_[slot];
    if (index == kFree) {
      slots_[slot] = static_cast<uint32_t>(points.size());
      points.push_back(point);
      return slots_[slot];
    }
    // Equal positions compare equal whatever their zeros' signs; a NaN equals nothing, so it welds with nothing.
    const Point& held = points[index];
    if (held.x == point.x && held.y == point.y && held.z == point.z) return index;
  }
}

namespace {

// Exactly equal: a NaN equals nothing.
bool Same(const PointWeld::Point& a, const PointWeld::Point& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// While the positions are placed, a slot entry at or above the points already numbered names a position not yet
// numbered, and a slot of equal positions ends holding the first of them; those first ones are then numbered in
// order, and every position reads its number from its slot.
void PointWeld::FindOrAddAll(std::span<const Point> positions, std::span<const uint64_t> hashes,
                             std::vector<Point>& points, std::span<uint32_t> indices) {
  const size_t base = points.size();
  const size_t count = positions.size();
  if (2 * (base + count) > slots_.size()) Resize(std::bit_ceil(2 * (base + count)), points);
  const size_t mask = slots_.size() - 1;
  const auto held = [&](uint32_t entry) -> const Point& {
    return entry < base ? points[entry] : positions[entry - base];
  };
  parallel::UnsetVector<size_t> slot_of = parallel::MappedUnset<size_t>(count);
  parallel::ParallelFor(count, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !model::StopRequested(); ++i) {
      const auto mine = static_cast<uint32_t>(base + i);
      for (size_t slot = hashes[i] >> shift_;; slot = (slot + 1) & mask) {
        std::atomic_ref<uint32_t> at(slots_[slot]);
        uint32_t entry = at.load(std::memory_order_relaxed);
        // A slot once taken only ever holds positions equal to its first one, each earlier than the last.
        while (entry == kFree || (Same(held(entry), positions[i]) && mine < entry)) {
          if (at.compare_exchange_weak(entry, mine, std::memory_order_relaxed)) break;
        }
        if (entry == kFree || entry == mine || Same(held(entry), positions[i])) {
          slot_of[i] = slot;
          break;
        }
      }
    }
  });
  if (model::StopRequested()) return;
  const auto first_of_equals = [&](size_t i) {
    return std::atomic_ref<uint32_t>(slots_[slot_of[i]]).load(std::memory_order_relaxed) == base + i;
  };
  std::vector<size_t> before(parallel::RangeCount(count) + 1, 0);
  parallel::ParallelForRanges(count, [&](size_t r, size_t begin, size_t end) {
    size_t made = 0;
    for (size_t i = begin; i < end; ++i) made += first_of_equals(i) ? 1 : 0;
    before[r + 1] = made;
  });
  if (model::StopRequested()) return;
  for (size_t r = 0; r + 1 < before.size(); ++r) before[r + 1] += before[r];
  points.resize(base + before.back());
  // A number written over an entry is below every entry still naming a later position of its slot.
  parallel::ParallelForRanges(count, [&](size_t r, size_t begin, size_t end) {
    size_t next = base + before[r];
    for (size_t i = begin; i < end; ++i) {
      if (!first_of_equals(i)) continue;
      points[next] = positions[i];
      std::atomic_ref<uint32_t>(slots_[slot_of[i]]).store(static_cast<uint32_t>(next++), std::memory_order_relaxed);
    }
  });
  if (model::StopRequested()) return;
  parallel::ParallelFor(count, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) indices[i] = slots_[slot_of[i]];
  });
}

void PointWeld::Resize(size_t slot_count, const std::vector<Point>& points) {
  slots_.assign(slot_count, kFree);
  shift_ = 64 - std::countr_zero(slot_count);
  const size_t mask = slot_count - 1;
  for (size_t index = 0; index < points.size(); ++index) {
    size_t slot = HashOf(points[index]) >> shift_;
    while (slots_[slot] != kFree) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(index);
  }
}

}  // namespace interchange::detail
