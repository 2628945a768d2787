// Finding the edges of a planned mesh by point index and deciding which come out soft.
#include "builder/detail/MeshEdgeTable.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/detail/Check.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/WorkerPool.h"
#include "model/StopCheck.h"

namespace model::detail {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Edges hang on a short chain at their smaller point index; a point with more edges than this spills into a map.
constexpr uint32_t kChainLength = 32;
// The sides are sorted by their smaller point index into ranges of points, each searched on its own, and the
// passes over every side take the faces in ranges: at most this many ranges, of at least so many sides.
constexpr size_t kRanges = 64;
constexpr size_t kSidesPerRange = 16384;

struct EdgeUses {
  uint32_t next = kNone;  // the next edge on the chain of the same smaller point
  uint32_t faces[2] = {kNone, kNone};
  uint32_t uses = 0;
  bool diagonal = true;
};

struct PointChain {
  uint32_t first = kNone;
  uint32_t length = 0;
};

// A side of a planned face: side k of a face runs from its corner k to corner k + 1.
struct Side {
  uint32_t side;  // its index among all sides
  uint32_t face;
};

// An inner diagonal of a fan runs from the fan's first corner to a corner that is not its neighbour on the
// source polygon.
bool IsFanDiagonal(const MeshFacePlan& plan, const MeshEdge& edge) {
  if (plan.fan_source.empty()) return false;
  const uint32_t c0 = plan.corners[0];
  if (edge.lo != c0 && edge.hi != c0) return false;
  const uint32_t other = edge.lo == c0 ? edge.hi : edge.lo;
  return other != plan.fan_source[1] && other != plan.fan_source.back();
}

MeshEdge SideEdge(const MeshFacePlan& plan, size_t k) {
  const uint32_t a = plan.corners[k];
  const uint32_t b = plan.corners[(k + 1) % plan.corners.size()];
  return {.lo = std::min(a, b), .hi = std::max(a, b)};
}

// The edges of one range of smaller point indices, in the order their sides come.
class EdgeFinder {
 public:
  EdgeFinder(uint32_t first_point, uint32_t points, size_t sides) : first_point_(first_point), chains_(points) {
    // A closed mesh of triangles has half as many edges as sides.
    edges_.reserve(sides / 2 + 1);
    uses_.reserve(sides / 2 + 1);
    first_sides_.reserve(sides / 2 + 1);
  }

  uint32_t FindOrAdd(const MeshEdge& edge, uint32_t side) {
    PointChain& chain = chains_[edge.lo - first_point_];
    for (uint32_t e = chain.first; e != kNone; e = uses_[e].next) {
      if (edges_[e].hi == edge.hi) return e;
    }
    const uint64_t key = (uint64_t{edge.lo} << 32) | edge.hi;
    if (chain.length == kChainLength) {
      if (const auto found = overflow_.find(key); found != overflow_.end()) return found->second;
    }
    const auto index = static_cast<uint32_t>(edges_.size());
    edges_.push_back(edge);
    uses_.emplace_back();
    first_sides_.push_back(side);
    if (chain.length < kChainLength) {
      uses_.back().next = chain.first;
      chain.first = index;
      ++chain.length;
    } else {
      overflow_.emplace(key, index);
    }
    return index;
  }

  size_t Count() const { return edges_.size(); }
  const MeshEdge& Edge(uint32_t edge) const { return edges_[edge]; }
  EdgeUses& UsesOf(uint32_t edge) { return uses_[edge]; }
  const EdgeUses& UsesOf(uint32_t edge) const { return uses_[edge]; }
  // The first side along the edge, among all sides.
  uint32_t FirstSide(uint32_t edge) const { return first_sides_[edge]; }

 private:
  uint32_t first_point_;
  std::vector<PointChain> chains_;
  std::vector<MeshEdge> edges_;
  std::vector<EdgeUses> uses_;
  std::vector<uint32_t> first_sides_;
  std::unordered_map<uint64_t, uint32_t> overflow_;
};

// Which edges come out soft, once their uses are known.
class Softness {
 public:
  Softness(std::span<const MeshFacePlan> plans, const MeshSoftening& softening)
      : plans_(plans),
        softening_(softening),
        angle_on_(softening.smooth_angle > 0.0),
        cos_limit_(std::cos(softening.smooth_angle)) {
    listed_.reserve(softening.soft_edges.size());
    for (const auto& [a, b] : softening.soft_edges) listed_.emplace_back(std::min(a, b), std::max(a, b));
    std::ranges::sort(listed_);
  }

  bool IsSoft(const MeshEdge& edge, const EdgeUses& uses) const {
    if (uses.uses != 2) return false;
    const MeshFacePlan& first = plans_[uses.faces[0]];
    const MeshFacePlan& second = plans_[uses.faces[1]];
    const std::span<const uint8_t> flags = softening_.polygon_flags;
    const bool flagged = flags.empty() || (flags[first.polygon] != 0 && flags[second.polygon] != 0);
    const bool by_angle = angle_on_ && flagged && cgmath::Dot(first.normal, second.normal) > cos_limit_;
    return uses.diagonal || by_angle || std::ranges::binary_search(listed_, std::pair(edge.lo, edge.hi));
  }

 private:
  std::span<const MeshFacePlan> plans_;
  const MeshSoftening& softening_;
  bool angle_on_;
  double cos_limit_;
  std::vector<std::pair<uint32_t, uint32_t>> listed_;
};

// Per plan, where its sides start among all sides; one more entry closes the last plan. Counted in ranges side by
// side: a million plans read on one thread would be a serial stretch of their own. Unset when the run's stop was
// seen.
parallel::UnsetVector<uint64_t> SideStarts(std::span<const MeshFacePlan> plans) {
  parallel::UnsetVector<uint64_t> starts = parallel::MappedUnset<uint64_t>(plans.size() + 1);
  std::vector<uint64_t> before(parallel::RangeCount(plans.size()) + 1, 0);
  parallel::ParallelForRanges(plans.size(), [&](size_t r, size_t begin, size_t end) {
    uint64_t count = 0;
    for (size_t p = begin; p < end; ++p) count += plans[p].corners.size();
    before[r + 1] = count;
  });
  for (size_t r = 0; r + 1 < before.size(); ++r) before[r + 1] += before[r];
  parallel::ParallelForRanges(plans.size(), [&](size_t r, size_t begin, size_t end) {
    uint64_t next = before[r];
    for (size_t p = begin; p < end; ++p) {
      starts[p] = next;
      next += plans[p].corners.size();
    }
  });
  starts.back() = before.back();
  return starts;
}

}  // namespace

// The edges are numbered in the order their first sides come. Steps:
// 1. The sides are sorted by their smaller point into ranges of points, each keeping the sides' order.
// 2. Each range finds its edges on its own, noting per side the first side along the same edge.
// 3. The sides that are the first along their edge are counted in order: the count before one is its edge's number.
// 4. Each side takes the number of its first side, and each range writes its edges at their numbers.
// The table is the one a single pass over the sides in order makes, whatever the threads do.
std::expected<MeshEdges, ModelError> FindMeshEdges(size_t point_count, std::span<const MeshFacePlan> plans,
                                                   const MeshSoftening& softening) {
  MeshEdges result;
  result.side_starts = SideStarts(plans);
  // A stopped run ends here or between the steps below.
  if (StopRequested()) return std::unexpected(StoppedError());
  const uint64_t side_count = result.side_starts.back();
  QUARVEL_CHECK(side_count < kNone && point_count < kNone, "src/model/src/builder/MeshEdgeTable",
                "a mesh of {} sides is too large to index", side_count);
  if (side_count == 0) {
    result.first_edges.assign(plans.size() + 1, 0);
    return result;
  }

  // A small mesh stays on the calling thread.
  const size_t point_ranges = std::clamp<size_t>(side_count / kSidesPerRange, 1, std::min(kRanges, point_count));
  const auto range_of = [&](uint32_t point) {
    return static_cast<size_t>(uint64_t{point} * point_ranges / point_count);
  };
  const auto range_start = [&](size_t range) {
    return static_cast<uint32_t>((uint64_t{range} * point_count + point_ranges - 1) / point_ranges);
  };
  const size_t face_ranges = std::clamp<size_t>(side_count / kSidesPerRange, 1, std::min(kRanges, plans.size()));
  const auto faces_of = [&](size_t range) {
    return std::pair(range * plans.size() / face_ranges, (range + 1) * plans.size() / face_ranges);
  };
  parallel::WorkerPool& pool = parallel::WorkerPool::Shared();

  // 1. A counting sort: per face range and point range, how many sides; then where each range's sides go.
  std::vector<uint64_t> at(face_ranges * point_ranges, 0);
  pool.Run(face_ranges, [&](size_t r) {
    const auto [begin, end] = faces_of(r);
    for (size_t f = begin; f < end; ++f) {
      for (size_t k = 0; k < plans[f].corners.size(); ++k) ++at[r * point_ranges + range_of(SideEdge(plans[f], k).lo)];
    }
  });
  if (StopRequested()) return std::unexpected(StoppedError());
  std::vector<uint64_t> range_sides(point_ranges + 1, 0);
  for (size_t p = 0; p < point_ranges; ++p) {
    range_sides[p + 1] = range_sides[p];
    for (size_t r = 0; r < face_ranges; ++r) {
      const uint64_t count = at[r * point_ranges + p];
      at[r * point_ranges + p] = range_sides[p + 1];
      range_sides[p + 1] += count;
    }
  }
  parallel::UnsetVector<Side> sorted = parallel::MappedUnset<Side>(side_count);
  pool.Run(face_ranges, [&](size_t r) {
    const auto [begin, end] = faces_of(r);
    for (size_t f = begin; f < end; ++f) {
      for (size_t k = 0; k < plans[f].corners.size(); ++k) {
        uint64_t& slot = at[r * point_ranges + range_of(SideEdge(plans[f], k).lo)];
        sorted[slot++] = {static_cast<uint32_t>(result.side_starts[f] + k), static_cast<uint32_t>(f)};
      }
    }
  });
  if (StopRequested()) return std::unexpected(StoppedError());

  // 2. The edges of each point range.
  parallel::UnsetVector<uint32_t> first_side = parallel::MappedUnset<uint32_t>(side_count);
  std::vector<std::optional<EdgeFinder>> finders(point_ranges);
  std::vector<uint8_t> stopped(point_ranges, 0);
  pool.Run(point_ranges, [&](size_t p) {
    const uint32_t first = range_start(p);
    const uint32_t last = p + 1 == point_ranges ? static_cast<uint32_t>(point_count) : range_start(p + 1);
    EdgeFinder& finder = finders[p].emplace(first, last - first, range_sides[p + 1] - range_sides[p]);
    for (uint64_t i = range_sides[p]; i < range_sides[p + 1]; ++i) {
      if (StopRequested()) {
        stopped[p] = 1;
        return;
      }
      const Side& side = sorted[i];
      const MeshFacePlan& plan = plans[side.face];
      const MeshEdge edge = SideEdge(plan, side.side - result.side_starts[side.face]);
      const uint32_t e = finder.FindOrAdd(edge, side.side);
      EdgeUses& uses = finder.UsesOf(e);
      if (uses.uses < 2) uses.faces[uses.uses] = side.face;
      ++uses.uses;
      if (!IsFanDiagonal(plan, edge)) uses.diagonal = false;
      first_side[side.side] = finder.FirstSide(e);
    }
  });
  if (StopRequested() || std::ranges::any_of(stopped, [](uint8_t s) { return s != 0; })) {
    return std::unexpected(StoppedError());
  }
  sorted = {};

  // 3. The edges' numbers, at their first sides.
  result.side_edges = parallel::MappedUnset<uint32_t>(side_count);
  std::vector<uint32_t> firsts_before(face_ranges + 1, 0);
  pool.Run(face_ranges, [&](size_t r) {
    const auto [begin, end] = faces_of(r);
    uint32_t count = 0;
    for (uint64_t s = result.side_starts[begin]; s < result.side_starts[end]; ++s) count += first_side[s] == s ? 1 : 0;
    firsts_before[r + 1] = count;
  });
  for (size_t r = 0; r < face_ranges; ++r) firsts_before[r + 1] += firsts_before[r];
  result.first_edges = parallel::MappedUnset<uint32_t>(plans.size() + 1);
  pool.Run(face_ranges, [&](size_t r) {
    const auto [begin, end] = faces_of(r);
    uint32_t next = firsts_before[r];
    for (size_t f = begin; f < end; ++f) {
      result.first_edges[f] = next;
      for (uint64_t s = result.side_starts[f]; s < result.side_starts[f + 1]; ++s) {
        if (first_side[s] == s) result.side_edges[s] = next++;
      }
    }
  });
  result.first_edges.back() = firsts_before.back();
  if (StopRequested()) return std::unexpected(StoppedError());

  // 4. Every side's edge, and the edges at their numbers.
  parallel::ParallelFor(side_count, [&](size_t begin, size_t end) {
    for (size_t s = begin; s < end; ++s) {
      if (first_side[s] != s) result.side_edges[s] = result.side_edges[first_side[s]];
    }
  });
  result.edges = parallel::MappedUnset<MeshEdge>(firsts_before.back());
  const Softness softness(plans, softening);
  pool.Run(point_ranges, [&](size_t p) {
    const EdgeFinder& finder = *finders[p];
    for (uint32_t e = 0; e < finder.Count(); ++e) {
      MeshEdge& edge = result.edges[result.side_edges[finder.FirstSide(e)]];
      edge = finder.Edge(e);
      edge.soft = softness.IsSoft(edge, finder.UsesOf(e));
    }
  });
  if (StopRequested()) return std::unexpected(StoppedError());
  return result;
}

}  // namespace model::detail
