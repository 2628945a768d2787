// Welding exactly equal points: a table of point indices in one array (open addressing), keyed by the position
// they index, so that a lookup costs a probe into that array instead of a walk through nodes allocated one by one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace interchange::detail {

class PointWeld {
 public:
  using Point = cgmath::Point3<double>;

  // The hash of a position as the table uses it; -0 and +0 hash alike, as they compare equal. Pure, so that hashes
  // may be computed apart from the lookups, on any thread.
  static uint64_t HashOf(const Point& point);

  // Forgets every point and makes room for `points` distinct ones without growing.
  void Reset(size_t points);
  // The index into `points` of a point equal to `point`, whose HashOf is `hash`; when none is, `point` is appended
  // to `points` and its index returned. `points` must hold exactly what the calls since Reset appended.
  uint32_t FindOrAdd(const Point& point, uint64_t hash, std::vector<Point>& points);
  // Into `indices`, what FindOrAdd gives `positions` (whose HashOfs are `hashes`) one after another, and the same
  // points appended in the same order, found side by side. Incomplete once the run's stop was seen: the table then
  // holds nothing usable until Reset.
  void FindOrAddAll(std::span<const Point> positions, std::span<const uint64_t> hashes, std::vector<Point>& points,
                    std::span<uint32_t> indices);

 private:
  void Resize(size_t slot_count, const std::vector<Point>& points);

  static constexpr uint32_t kFree = UINT32_MAX;
  std::vector<uint32_t> slots_;  // a power of two of them, at most half full
  int shift_ = 64;               // a hash's top bits name its first slot
};

}  // namespace interchange::detail
