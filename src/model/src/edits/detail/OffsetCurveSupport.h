// The boundary offset's helpers in plane coordinates: circle centres of curves, loop trimming of open offsets,
// and finding the raw offset segment a result segment came from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "foundation/geometry/BoxTree.h"

namespace model::detail {

using OffsetPoint = cgmath::Point2<double>;

// All bits set: the segment belongs to no curve.
inline constexpr uint64_t kNoOffsetCurve = UINT64_MAX;

// One contour in plane coordinates with one curve id per segment, or none at all.
struct OffsetPlanePath {
  std::vector<OffsetPoint> points;
  std::vector<uint64_t> curves;
};

// The raw offset of one contour: its points and, when the contour had curve ids, the id of the segment that
// starts at each point.
struct OffsetRawPath {
  std::vector<OffsetPoint> points;
  std::vector<uint64_t> curves;
};

// The centre of each curve id whose three or more segments lie on one circle (within a millionth of its radius).
[[nodiscard]] std::map<uint64_t, OffsetPoint> FitArcCentres(std::span<const OffsetPlanePath> paths, bool closed);

// Cuts out the loops of an open polyline where it crosses itself, keeping the crossing point. Each point is tried
// against all that follow it; false when the run's stop ended it part way.
bool TrimPolylineLoops(std::vector<OffsetPoint>& polyline);

// Which raw offset segment holds a segment of the offset's result: a box tree over every raw segment, so that
// finding one costs the few segments near it rather than a search of every path.
class SourceSegments {
 public:
  struct Found {
    size_t path = 0;
    size_t segment = 0;
  };

  SourceSegments(std::span<const OffsetRawPath> raw_paths, bool closed);

  // The segment that holds the segment from `a` to `b` within 1e-7 at both ends: on path `hint_path` the one
  // nearest `hint_segment` (the forward one first at equal steps), else on the first path holding one, the one
  // nearest that path's first segment; nothing when none does.
  [[nodiscard]] std::optional<Found> Find(size_t hint_path, size_t hint_segment, const OffsetPoint& a,
                                          const OffsetPoint& b) const;

 private:
  std::span<const OffsetRawPath> raw_paths_;
  bool closed_;
  std::vector<Found> items_;
  geometry::BoxTree tree_;
};

}  // namespace model::detail
