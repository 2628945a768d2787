// Arc centres, loop trimming and source segments of the boundary offset.
#include "edits/detail/OffsetCurveSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "model/StopCheck.h"

namespace model::detail {
namespace {

double OffsetCross(const OffsetPoint& a, const OffsetPoint& b) {
  return a.x * b.y - a.y * b.x;
}

double OffsetDistance(const OffsetPoint& a, const OffsetPoint& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Both ends of each segment that carries one curve id, so points shared by neighbours appear
// twice; the segment count is kept apart for that reason.
struct CurvePoints {
  std::vector<OffsetPoint> points;
  size_t segments = 0;
};

// The centre of the circle through the first point, the point farthest from it and the point farthest from
// that chord; nothing when those three are nearly collinear.
std::optional<OffsetPoint> CircleThroughSpread(std::span<const OffsetPoint> points) {
  const OffsetPoint d = points.front();
  OffsetPoint f = d;
  // Starting below zero lets the first point win even at distance zero, and the strict comparison
  // keeps the earliest of equal candidates.
  double farthest = -1.0;
  for (const OffsetPoint& q : points) {
    if (const double distance = OffsetDistance(q, d); distance > farthest) {
      farthest = distance;
      f = q;
    }
  }
  OffsetPoint e = d;
  double widest = -1.0;
  for (const OffsetPoint& q : points) {
    if (const double width = std::abs(OffsetCross(q - d, f - d)); width > widest) {
      widest = width;
      e = q;
    }
  }
  const OffsetPoint fv = f - d;
  const OffsetPoint ev = e - d;
  const double g = std::hypot(fv.x, fv.y);
  const double h = std::hypot(ev.x, ev.y);
  const double l = 2.0 * OffsetCross(fv, ev);
  // The test is relative to both chord lengths, so it judges the angle between them and not the
  // size of the curve. It also keeps the division below away from zero.
  if (g == 0.0 || h == 0.0 || std::abs(l) <= 1e-9 * g * h) return std::nullopt;
  // With d (0,0), f (2,0) and e (1,1), g squared is 4, h squared is 2 and l is 4, which gives the
  // centre (1,0).
  return OffsetPoint{d.x + (ev.y * g * g - fv.y * h * h) / l, d.y + (fv.x * h * h - ev.x * g * g) / l};
}

// Four points make four segments when closed and three when open. The zero case keeps the unsigned
// subtraction from wrapping.
size_t SegmentCount(size_t points, bool closed) {
  return closed ? points : (points == 0 ? 0 : points - 1);
}

double DistanceToSegment(const OffsetPoint& x, const OffsetPoint& s0, const OffsetPoint& s1) {
  const OffsetPoint along = s1 - s0;
  const double length_squared = along.x * along.x + along.y * along.y;
  // A segment of no length keeps w at 0, so the distance is measured to its start.
  double w = 0.0;
  if (length_squared > 0.0) {
    const OffsetPoint to_x = x - s0;
    w = std::clamp((to_x.x * along.x + to_x.y * along.y) / length_squared, 0.0, 1.0);
  }
  return OffsetDistance(x, s0 + along * w);
}

}  // namespace

// Points are gathered by id over all paths before fitting, so a curve split between contours gets
// one centre. Ids that do not fit a circle are left out, and their segments are later offset as
// straight ones.
std::map<uint64_t, OffsetPoint> FitArcCentres(std::span<const OffsetPlanePath> paths, bool closed) {
  std::map<uint64_t, CurvePoints> by_curve;
  for (const OffsetPlanePath& path : paths) {
    const size_t n = path.points.size();
    for (size_t i = 0; i < path.curves.size(); ++i) {
      // The last point of an open path starts no segment; in a closed path it joins back to the
      // first.
      if (path.curves[i] == kNoOffsetCurve || (!closed && i + 1 >= n)) continue;
      CurvePoints& curve = by_curve[path.curves[i]];
      curve.points.push_back(path.points[i]);
      curve.points.push_back(path.points[(i + 1) % n]);
      ++curve.segments;
    }
  }
  std::map<uint64_t, OffsetPoint> centres;
  for (const auto& [id, curve] : by_curve) {
    // Two connected segments have only three points, and a circle passes through any three that
    // are not in line, so a fit would prove nothing.
    if (curve.segments <= 2) continue;
    const std::optional<OffsetPoint> centre = CircleThroughSpread(curve.points);
    if (!centre) continue;
    const double radius = OffsetDistance(curve.points.front(), *centre);
    // Three points always fit their own circle, so the others must confirm it: at radius 10 each
    // may be off by 0.00001. This turns away ellipses and free curves.
    const bool on_circle = std::ranges::all_of(curve.points, [&](const OffsetPoint& q) {
      return std::abs(OffsetDistance(q, *centre) - radius) <= radius * 1e-6;
    });
    if (on_circle) centres.emplace(id, *centre);
  }
  return centres;
}

// Cuts each loop at its crossing: (0,0), (4,0), (4,2), (2,2), (2,-1) becomes (0,0), (2,0), (2,-1).
// False means a stop was requested, and the polyline may then be partly trimmed.
bool TrimPolylineLoops(std::vector<OffsetPoint>& polyline) {
  if (polyline.size() < 4) return true;
  for (size_t i = 1; i + 1 < polyline.size(); ++i) {
    if (StopRequested()) return false;
    for (size_t c = i + 1; c + 1 < polyline.size(); ++c) {
      // Worked out anew in each round because a found crossing moves point i.
      const OffsetPoint g = polyline[i] - polyline[i - 1];
      const OffsetPoint s = polyline[c + 1] - polyline[c];
      const OffsetPoint q = polyline[c] - polyline[i - 1];
      const double k = OffsetCross(g, s);
      if (std::abs(k) < 1e-15) continue;
      const double t = OffsetCross(q, s) / k;
      const double w = OffsetCross(q, g) / k;
      // Both fractions must lie within their segments. In the example above, t is 0.5 and w is
      // about 0.67.
      if (t < 0.0 || t > 1.0 || w < 0.0 || w > 1.0) continue;
      polyline[i] = polyline[i - 1] + g * t;
      polyline.erase(polyline.begin() + static_cast<std::ptrdiff_t>(i + 1),
                     polyline.begin() + static_cast<std::ptrdiff_t>(c + 1));
      // The loop is gone: the shortened segment goes on against the segments that start after the new point i + 1.
      c = i + 1;
    }
  }
  return true;
}

SourceSegments::SourceSegments(std::span<const OffsetRawPath> raw_paths, bool closed)
    : raw_paths_(raw_paths), closed_(closed) {
  std::vector<cgmath::BBox3<double>> boxes;
  for (size_t path = 0; path < raw_paths.size(); ++path) {
    const std::vector<OffsetPoint>& points = raw_paths[path].points;
    const size_t count = SegmentCount(points.size(), closed);
    for (size_t segment = 0; segment < count; ++segment) {
      const OffsetPoint& s0 = points[segment];
      const OffsetPoint& s1 = points[(segment + 1) % points.size()];
      boxes.push_back(cgmath::BBox3<double>{{std::min(s0.x, s1.x), std::min(s0.y, s1.y), 0},
                                            {std::max(s0.x, s1.x), std::max(s0.y, s1.y), 0}});
      // Items and boxes are added in step, so an index from the tree query also picks the item.
      items_.push_back({path, segment});
    }
  }
  tree_.Build(std::move(boxes));
}

// Both points must lie on the same raw segment. Among several matches the hint's path comes first,
// then the lower path index, then the fewest steps from the hint.
std::optional<SourceSegments::Found> SourceSegments::Find(size_t hint_path, size_t hint_segment, const OffsetPoint& a,
                                                          const OffsetPoint& b) const {
  const cgmath::BBox3<double> box{{std::min(a.x, b.x), std::min(a.y, b.y), 0},
                                  {std::max(a.x, b.x), std::max(a.y, b.y), 0}};
  // The order of a search that tries each path from its start, alternately one step forward and one back.
  const auto steps = [&](const Found& item) {
    const size_t count = SegmentCount(raw_paths_[item.path].points.size(), closed_);
    const size_t start = item.path == hint_path ? hint_segment % count : 0;
    // Adding the count first keeps the unsigned difference from wrapping.
    const size_t forward = (item.segment + count - start) % count;
    const size_t backward = (start + count - item.segment) % count;
    // With 8 segments and a start at 2, segment 2 ranks 0, segment 3 ranks 2 and segment 1 ranks
    // 3. A direction longer than half the way round is ruled out.
    return std::min(forward <= count / 2 ? 2 * forward : SIZE_MAX, backward <= count / 2 ? 2 * backward + 1 : SIZE_MAX);
  };
  std::optional<Found> best;
  const auto rank = [&](const Found& item) { return std::tuple(item.path != hint_path, item.path, steps(item)); };
  for (const size_t index : tree_.Query(box, 1e-7)) {
    const Found& item = items_[index];
    const std::vector<OffsetPoint>& points = raw_paths_[item.path].points;
    const OffsetPoint& s0 = points[item.segment];
    const OffsetPoint& s1 = points[(item.segment + 1) % points.size()];
    // The allowance is wider than the rounding of the clipping grid, so united points still match
    // the segment they came from.
    if (DistanceToSegment(a, s0, s1) > 1e-7 || DistanceToSegment(b, s0, s1) > 1e-7) continue;
    if (!best || rank(item) < rank(*best)) best = item;
  }
  return best;
}

}  // namespace model::detail
