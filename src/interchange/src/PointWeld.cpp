// The table of welded points: linear probing over a power-of-two number of slots, at most half full.
#include "detail/PointWeld.h"

#include <algorithm>
#include <bit>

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
