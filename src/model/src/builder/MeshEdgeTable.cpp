// Finding the edges of a planned mesh by point index and deciding which come out soft.
#include "builder/detail/MeshEdgeTable.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "foundation/parallel/MapPages.h"

namespace model::detail {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Edges hang on a short chain at their smaller point index; a point with more edges than this spills into a map.
constexpr uint32_t kChainLength = 32;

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

// An inner diagonal of a fan runs from the fan's first corner to a corner that is not its neighbour on the
// source polygon.
bool IsFanDiagonal(const MeshFacePlan& plan, const MeshEdge& edge) {
  if (plan.fan_source == nullptr) return false;
  const uint32_t c0 = plan.corners[0];
  if (edge.lo != c0 && edge.hi != c0) return false;
  const uint32_t other = edge.lo == c0 ? edge.hi : edge.lo;
  return other != (*plan.fan_source)[1] && other != plan.fan_source->back();
}

class EdgeFinder {
 public:
  EdgeFinder(size_t point_count, MeshEdges& result) : result_(result), chains_(point_count) {}

  uint32_t FindOrAdd(uint32_t lo, uint32_t hi) {
    PointChain& chain = chains_[lo];
    for (uint32_t e = chain.first; e != kNone; e = uses_[e].next) {
      if (result_.edges[e].hi == hi) return e;
    }
    const uint64_t key = (uint64_t{lo} << 32) | hi;
    if (chain.length == kChainLength) {
      if (const auto found = overflow_.find(key); found != overflow_.end()) return found->second;
    }
    const auto index = static_cast<uint32_t>(result_.edges.size());
    result_.edges.push_back({.lo = lo, .hi = hi});
    uses_.emplace_back();
    if (chain.length < kChainLength) {
      uses_.back().next = chain.first;
      chain.first = index;
      ++chain.length;
    } else {
      overflow_.emplace(key, index);
    }
    return index;
  }

  // The fresh pages are taken from several threads: a million faces' edges fill tens of megabytes.
  void Reserve(size_t edges) {
    parallel::ReserveMapped(result_.edges, edges);
    parallel::ReserveMapped(uses_, edges);
  }

  EdgeUses& UsesOf(uint32_t edge) { return uses_[edge]; }

 private:
  MeshEdges& result_;
  std::vector<PointChain> chains_;
  std::vector<EdgeUses> uses_;
  std::unordered_map<uint64_t, uint32_t> overflow_;
};

}  // namespace

MeshEdges FindMeshEdges(size_t point_count, std::span<const MeshFacePlan> plans, const MeshSoftening& softening) {
  MeshEdges result;
  result.side_starts.reserve(plans.size() + 1);
  result.side_starts.push_back(0);
  for (const MeshFacePlan& plan : plans) result.side_starts.push_back(result.side_starts.back() + plan.corners.size());
  parallel::ReserveMapped(result.side_edges, result.side_starts.back());
  EdgeFinder finder(point_count, result);
  // A closed mesh of triangles has half as many edges as sides.
  finder.Reserve(result.side_starts.back() / 2 + 1);
  for (uint32_t f = 0; f < plans.size(); ++f) {
    const MeshFacePlan& plan = plans[f];
    const size_t n = plan.corners.size();
    for (size_t i = 0; i < n; ++i) {
      const uint32_t a = plan.corners[i];
      const uint32_t b = plan.corners[(i + 1) % n];
      const uint32_t e = finder.FindOrAdd(std::min(a, b), std::max(a, b));
      EdgeUses& uses = finder.UsesOf(e);
      if (uses.uses < 2) uses.faces[uses.uses] = f;
      ++uses.uses;
      if (!IsFanDiagonal(plan, result.edges[e])) uses.diagonal = false;
      result.side_edges.push_back(e);
    }
  }

  std::vector<std::pair<uint32_t, uint32_t>> listed;
  listed.reserve(softening.soft_edges.size());
  for (const auto& [a, b] : softening.soft_edges) listed.emplace_back(std::min(a, b), std::max(a, b));
  std::ranges::sort(listed);
  const bool angle_on = softening.smooth_angle > 0.0;
  const double cos_limit = std::cos(softening.smooth_angle);
  for (uint32_t e = 0; e < result.edges.size(); ++e) {
    const EdgeUses& uses = finder.UsesOf(e);
    if (uses.uses != 2) continue;
    MeshEdge& edge = result.edges[e];
    const MeshFacePlan& first = plans[uses.faces[0]];
    const MeshFacePlan& second = plans[uses.faces[1]];
    const bool flagged = softening.polygon_flags.empty() ||
                         (softening.polygon_flags[first.polygon] != 0 && softening.polygon_flags[second.polygon] != 0);
    const bool by_angle = angle_on && flagged && cgmath::Dot(first.normal, second.normal) > cos_limit;
    edge.soft = uses.diagonal || by_angle || std::ranges::binary_search(listed, std::pair(edge.lo, edge.hi));
  }
  return result;
}

}  // namespace model::detail
