// Joining collinear edge segments that meet end to end into runs drawn as single lines.
#include "detail/EdgeRuns.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "detail/FloatPositionHash.h"

namespace render::detail {

namespace {

// Segments turning by less than this (the sine of the angle) continue one another: far below a pixel at any size.
constexpr double kStraightSine = 1e-7;
constexpr uint32_t kNoEnd = UINT32_MAX;

// End e of segment e / 2 is point e of the list; its other end is e ^ 1.
bool Continues(std::span<const EdgePoint> points, uint32_t end, uint32_t other) {
  const EdgePoint& at = points[end];
  const EdgePoint& a = points[end ^ 1];
  const EdgePoint& b = points[other ^ 1];
  if (points[end & ~1u].color != points[other & ~1u].color ||
      points[end & ~1u].explicit_color != points[other & ~1u].explicit_color) {
    return false;
  }
  double da[3];
  double db[3];
  for (int i = 0; i < 3; ++i) {
    da[i] = double{a.position[i]} - at.position[i];
    db[i] = double{b.position[i]} - at.position[i];
  }
  const double dot = da[0] * db[0] + da[1] * db[1] + da[2] * db[2];
  const double cross[3] = {da[1] * db[2] - da[2] * db[1], da[2] * db[0] - da[0] * db[2], da[0] * db[1] - da[1] * db[0]};
  const double lengths =
      std::sqrt((da[0] * da[0] + da[1] * da[1] + da[2] * da[2]) * (db[0] * db[0] + db[1] * db[1] + db[2] * db[2]));
  const double turn = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  return lengths > 0 && dot < 0 && turn <= kStraightSine * lengths;
}

}  // namespace

std::vector<EdgePoint> JoinEdgeRuns(std::span<const EdgePoint> points) {
  const auto ends = static_cast<uint32_t>(points.size() & ~size_t{1});
  // The ends meeting at each point, as a list through `next_at` from the point's first end.
  std::unordered_map<FloatPosition, uint32_t, FloatPositionHash> first_at;
  first_at.reserve(ends);
  std::vector<uint32_t> next_at(ends, kNoEnd);
  for (uint32_t end = 0; end < ends; ++end) {
    auto [entry, added] = first_at.try_emplace(points[end].position, end);
    if (!added) next_at[end] = std::exchange(entry->second, end);
  }
  // Two ends at a point join when each continues the other and nothing else there continues either.
  std::vector<uint32_t> partner(ends, kNoEnd);
  const auto only_continuation = [&](uint32_t first, uint32_t end) {
    uint32_t found = kNoEnd;
    for (uint32_t other = first; other != kNoEnd; other = next_at[other]) {
      if (other == end || (other ^ 1) == end || !Continues(points, end, other)) continue;
      if (found != kNoEnd) return kNoEnd;
      found = other;
    }
    return found;
  };
  for (const auto& [position, first] : first_at) {
    if (next_at[first] == kNoEnd) continue;
    for (uint32_t end = first; end != kNoEnd; end = next_at[end]) {
      if (partner[end] != kNoEnd) continue;
      const uint32_t other = only_continuation(first, end);
      if (other != kNoEnd && partner[other] == kNoEnd && only_continuation(first, other) == end) {
        partner[end] = other;
        partner[other] = end;
      }
    }
  }

  std::vector<EdgePoint> joined;
  std::vector<bool> drawn(ends / 2, false);
  const auto walk = [&](uint32_t start) {
    // From the free end `start` along the run to its other free end.
    uint32_t end = start ^ 1;
    drawn[start / 2] = true;
    while (partner[end] != kNoEnd && !drawn[partner[end] / 2]) {
      end = partner[end] ^ 1;
      drawn[end / 2] = true;
    }
    EdgePoint first = points[start];
    EdgePoint last = points[end];
    first.color = last.color = points[start & ~1u].color;
    first.explicit_color = last.explicit_color = points[start & ~1u].explicit_color;
    joined.push_back(first);
    joined.push_back(last);
  };
  for (uint32_t end = 0; end < ends; ++end) {
    if (!drawn[end / 2] && partner[end] == kNoEnd) walk(end);
  }
  // What is left closes on itself: drawn segment by segment.
  for (uint32_t end = 0; end < ends; end += 2) {
    if (drawn[end / 2]) continue;
    joined.push_back(points[end]);
    joined.push_back(points[end + 1]);
  }
  return joined;
}

}  // namespace render::detail
