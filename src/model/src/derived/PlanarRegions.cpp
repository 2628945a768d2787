// The regions that a set of coplanar edges bounds in its plane: each an outer loop with its holes.
#include "derived/detail/PlanarRegions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/RecordStore.h"
#include "derived/detail/InteriorSamplePoint.h"
#include "foundation/geometry/BoxTree.h"
#include "foundation/geometry/DisjointSets.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail {
namespace {

using Point2D = cgmath::Point2<double>;
using Point3D = cgmath::Point3<double>;

constexpr uint32_t kNoRegionLink = UINT32_MAX;

// The input edges as links between dense vertex numbers; vertex i is the i-th smallest vertex id, so walks that go
// by vertex number go in ascending id order.
struct RegionGraph {
  struct Link {
    EntityId edge;
    uint32_t start;
    uint32_t end;
  };
  struct Neighbour {
    uint32_t vertex;
    uint32_t link;
  };
  std::vector<Link> links;  // in input order
  std::vector<Point3D> positions;
  std::vector<Point2D> projections;
  std::vector<std::vector<Neighbour>> neighbours;  // per vertex, in input order of the links
};

RegionGraph BuildRegionGraph(const RecordStore& records, std::span<const EntityId> edges, const Plane& plane) {
  std::vector<EntityId> vertex_ids;
  vertex_ids.reserve(edges.size() * 2);
  for (const EntityId id : edges) {
    const EdgeRecord& edge = records[id].payload.Get<EdgeRecord>();
    vertex_ids.push_back(edge.start);
    vertex_ids.push_back(edge.end);
  }
  std::ranges::sort(vertex_ids);
  vertex_ids.erase(std::unique(vertex_ids.begin(), vertex_ids.end()), vertex_ids.end());
  const auto number_of = [&](EntityId id) {
    return static_cast<uint32_t>(std::ranges::lower_bound(vertex_ids, id) - vertex_ids.begin());
  };

  RegionGraph graph;
  graph.positions.reserve(vertex_ids.size());
  graph.projections.reserve(vertex_ids.size());
  for (const EntityId id : vertex_ids) {
    graph.positions.push_back(records[id].payload.Get<VertexRecord>().position);
    graph.projections.push_back(plane.Project(graph.positions.back()));
  }
  graph.neighbours.resize(vertex_ids.size());
  graph.links.reserve(edges.size());
  for (const EntityId id : edges) {
    const EdgeRecord& edge = records[id].payload.Get<EdgeRecord>();
    const uint32_t link = static_cast<uint32_t>(graph.links.size());
    const RegionGraph::Link& added = graph.links.emplace_back(id, number_of(edge.start), number_of(edge.end));
    graph.neighbours[added.start].push_back({added.end, link});
    graph.neighbours[added.end].push_back({added.start, link});
  }
  return graph;
}

// Per link, whether removing it disconnects its ends: Tarjan's depth-first search, with an explicit stack so that a
// long chain of edges cannot exhaust the call stack. A walk skips only the edge it arrived by, so two edges between
// the same two vertices are never bridges.
std::vector<bool> FindBridges(const RegionGraph& graph) {
  const size_t vertex_count = graph.positions.size();
  std::vector<uint32_t> discovery(vertex_count, 0);
  std::vector<uint32_t> low(vertex_count, 0);
  std::vector<bool> bridges(graph.links.size(), false);
  struct Step {
    uint32_t vertex;
    uint32_t via;  // the link it was reached by
    size_t next;   // the next neighbour to look at
  };
  std::vector<Step> stack;
  uint32_t counter = 1;
  for (uint32_t root = 0; root < vertex_count; ++root) {
    if (discovery[root] != 0) continue;
    discovery[root] = low[root] = counter++;
    stack.push_back({root, kNoRegionLink, 0});
    while (!stack.empty()) {
      Step& step = stack.back();
      const std::vector<RegionGraph::Neighbour>& around = graph.neighbours[step.vertex];
      if (step.next < around.size()) {
        const RegionGraph::Neighbour neighbour = around[step.next++];
        if (step.via != kNoRegionLink && graph.links[neighbour.link].edge == graph.links[step.via].edge) continue;
        if (discovery[neighbour.vertex] == 0) {
          discovery[neighbour.vertex] = low[neighbour.vertex] = counter++;
          stack.push_back({neighbour.vertex, neighbour.link, 0});
        } else {
          low[step.vertex] = std::min(low[step.vertex], discovery[neighbour.vertex]);
        }
        continue;
      }
      const Step finished = step;
      stack.pop_back();
      if (stack.empty()) break;
      const uint32_t parent = stack.back().vertex;
      low[parent] = std::min(low[parent], low[finished.vertex]);
      if (low[finished.vertex] > discovery[parent]) bridges[finished.via] = true;
    }
  }
  return bridges;
}

// One direction of a non-bridge edge; half-edge 2k runs along the k-th such edge, 2k + 1 against it.
struct RegionHalfEdge {
  EntityId edge;
  uint32_t from;
  uint32_t to;
  bool reversed;
  double angle;  // of the projected direction, in [-pi, pi]
};

// The half-edges with, per vertex, those that leave it in counter-clockwise order.
struct RegionHalfEdgeRing {
  std::vector<RegionHalfEdge> half_edges;
  std::vector<std::vector<uint32_t>> leaving;  // per vertex, by ascending angle
  std::vector<uint32_t> place;                 // per half-edge, its index in its from vertex's `leaving`

  // The half-edge that follows `h` on the boundary of the region to its left: at the vertex it arrives at, the one
  // leaving just before its twin in counter-clockwise order.
  uint32_t Next(uint32_t h) const {
    const std::vector<uint32_t>& around = leaving[half_edges[h].to];
    return around[(place[h ^ 1u] + around.size() - 1) % around.size()];
  }
};

RegionHalfEdgeRing BuildRegionHalfEdges(const RegionGraph& graph, const std::vector<bool>& bridges) {
  RegionHalfEdgeRing ring;
  const auto angle = [&](uint32_t from, uint32_t to) {
    return std::atan2(graph.projections[to].y - graph.projections[from].y,
                      graph.projections[to].x - graph.projections[from].x);
  };
  for (size_t link = 0; link < graph.links.size(); ++link) {
    if (bridges[link]) continue;
    const RegionGraph::Link& l = graph.links[link];
    ring.half_edges.push_back({l.edge, l.start, l.end, false, angle(l.start, l.end)});
    ring.half_edges.push_back({l.edge, l.end, l.start, true, angle(l.end, l.start)});
  }
  ring.leaving.resize(graph.positions.size());
  for (uint32_t h = 0; h < ring.half_edges.size(); ++h) ring.leaving[ring.half_edges[h].from].push_back(h);
  ring.place.resize(ring.half_edges.size());
  for (std::vector<uint32_t>& around : ring.leaving) {
    // Equal angles come from coincident edges. They are ordered by edge one way at one end and the other way at the
    // other end, as if drawn side by side, so that the sliver between two of them closes as a loop of its own
    // instead of tangling the loops on either side.
    const auto tie = [&](uint32_t h) {
      const RegionHalfEdge& half = ring.half_edges[h];
      const int64_t edge = h >> 1;
      return half.from < half.to ? edge : -edge;
    };
    std::ranges::sort(around, [&](uint32_t a, uint32_t b) {
      return std::pair(ring.half_edges[a].angle, tie(a)) < std::pair(ring.half_edges[b].angle, tie(b));
    });
    for (uint32_t i = 0; i < around.size(); ++i) ring.place[around[i]] = i;
  }
  return ring;
}

// A closed walk around one face of the arrangement.
struct TracedRegionLoop {
  LoopEdges loop;
  std::vector<uint32_t> vertices;  // the from vertex of each step
  std::vector<Point2D> polygon;
  std::vector<Point3D> points;
  double perimeter = 0.0;
};

// The walk from `start`, or nothing when it meets a half-edge walked before; every half-edge it meets is flagged.
std::optional<TracedRegionLoop> TraceRegionLoop(const RegionGraph& graph, const RegionHalfEdgeRing& ring,
                                                uint32_t start, std::vector<bool>& walked) {
  TracedRegionLoop traced;
  uint32_t h = start;
  do {
    if (walked[h]) return std::nullopt;
    walked[h] = true;
    const RegionHalfEdge& half = ring.half_edges[h];
    traced.loop.edges.push_back(half.edge);
    traced.loop.reversed.push_back(half.reversed);
    traced.vertices.push_back(half.from);
    traced.polygon.push_back(graph.projections[half.from]);
    traced.points.push_back(graph.positions[half.from]);
    traced.perimeter += cgmath::Distance(graph.positions[half.from], graph.positions[half.to]);
    h = ring.Next(h);
  } while (h != start);
  return traced;
}

// A boundary passes no vertex twice (a loop touching itself is no boundary), and has three points or more, an area
// that is more than rounding against its perimeter, and a normal.
bool IsRegionBoundary(const TracedRegionLoop& traced, double area) {
  std::vector<uint32_t> vertices = traced.vertices;
  std::ranges::sort(vertices);
  return std::ranges::adjacent_find(vertices) == vertices.end() && traced.points.size() >= 3 &&
         std::abs(area) > 0.5e-9 * traced.perimeter && geometry::PolygonNormal(traced.points).has_value();
}

// The walk cut into loops that pass no vertex twice, at each vertex it comes back to: the outside of a piece whose
// parts meet at single vertices, one loop around each part, in the order the walk enters them.
std::vector<TracedRegionLoop> SplitAtRepeatedVertices(const TracedRegionLoop& traced) {
  const size_t steps = traced.vertices.size();
  std::vector<std::pair<size_t, TracedRegionLoop>> parts;
  std::vector<size_t> open;
  std::unordered_map<uint32_t, size_t> open_at;
  const auto close_from = [&](size_t first) {
    auto& [entered, part] = parts.emplace_back(open[first], TracedRegionLoop{});
    for (size_t k = first; k < open.size(); ++k) {
      const size_t i = open[k];
      part.loop.edges.push_back(traced.loop.edges[i]);
      part.loop.reversed.push_back(traced.loop.reversed[i]);
      part.vertices.push_back(traced.vertices[i]);
      part.polygon.push_back(traced.polygon[i]);
      part.points.push_back(traced.points[i]);
      part.perimeter += cgmath::Distance(traced.points[i], traced.points[(i + 1) % steps]);
      open_at.erase(traced.vertices[i]);
    }
    open.resize(first);
  };
  for (size_t i = 0; i < steps; ++i) {
    if (const auto at = open_at.find(traced.vertices[i]); at != open_at.end()) close_from(at->second);
    open_at[traced.vertices[i]] = open.size();
    open.push_back(i);
  }
  close_from(0);
  std::ranges::sort(parts, {}, &std::pair<size_t, TracedRegionLoop>::first);
  std::vector<TracedRegionLoop> loops;
  loops.reserve(parts.size());
  for (auto& [entered, part] : parts) loops.push_back(std::move(part));
  return loops;
}

// A region whose boundary walk comes back to a vertex: an outer loop with holes of its own piece, each touching the
// outer loop or another hole at single vertices.
struct TouchedRegion {
  TracedRegionLoop outer;
  std::vector<LoopEdges> holes;
};

// The counter-clockwise walk cut at the vertices it comes back to: one counter-clockwise part (the outer loop) and
// clockwise parts (the holes), each a boundary; nothing for any other cut, which bounds no face.
std::optional<TouchedRegion> SplitTouchingHoles(const TracedRegionLoop& traced) {
  std::optional<TouchedRegion> touched;
  std::vector<LoopEdges> holes;
  for (TracedRegionLoop& part : SplitAtRepeatedVertices(traced)) {
    const double part_area = SignedArea2D(part.polygon);
    if (!IsRegionBoundary(part, part_area)) return std::nullopt;
    if (part_area < 0.0) {
      holes.push_back(std::move(part.loop));
    } else if (touched) {
      return std::nullopt;
    } else {
      touched = TouchedRegion{std::move(part), {}};
    }
  }
  if (touched) touched->holes = std::move(holes);
  return touched;
}

// The clockwise outer boundary of one piece.
struct PieceOuterBoundary {
  LoopEdges loop;
  uint32_t piece;
  Point2D first_point;
};

// The regions' bounds, flat in z = 0, so that a point meets the even-odd test only of the regions whose bounds hold
// it: a point farther out is outside by that test too.
geometry::BoxTree RegionBounds(const std::vector<PlanarRegion>& regions) {
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(regions.size());
  for (const PlanarRegion& region : regions) {
    cgmath::BBox3<double>& box = boxes.emplace_back();
    for (const Point2D& p : region.polygon) box.Grow(Point3D{p.x, p.y, 0.0});
  }
  geometry::BoxTree tree;
  tree.Build(std::move(boxes));
  return tree;
}

// Among the regions for which `admits` holds whose polygon holds `point`, the one of smallest area; the earlier one
// on equal areas.
template <typename Admits>
std::optional<size_t> SmallestRegionHolding(const std::vector<PlanarRegion>& regions, const geometry::BoxTree& bounds,
                                            const Point2D& point, Admits admits) {
  const Point3D flat{point.x, point.y, 0.0};
  std::optional<size_t> best;
  for (const size_t k : bounds.Query(cgmath::BBox3<double>::FromCorners(flat, flat), kPlanarTolerance)) {
    if (!admits(k) || !PointInPolygon2D(regions[k].polygon, point)) continue;
    if (!best || regions[k].area < regions[*best].area) best = k;
  }
  return best;
}

}  // namespace

std::vector<PlanarRegion> DiscoverPlanarRegions(const ModelState& state, std::span<const EntityId> edges,
                                                const Plane& plane, PinchedRegions pinched) {
  return DiscoverPlanarRegions(state.entities, edges, plane, pinched);
}

std::vector<PlanarRegion> DiscoverPlanarRegions(const RecordStore& records, std::span<const EntityId> edges,
                                                const Plane& plane, PinchedRegions pinched) {
  const RegionGraph graph = BuildRegionGraph(records, edges, plane);
  const RegionHalfEdgeRing ring = BuildRegionHalfEdges(graph, FindBridges(graph));
  // Connected pieces over the non-bridge edges, as the root vertex of each.
  geometry::DisjointSets pieces(graph.positions.size());
  for (const RegionHalfEdge& half : ring.half_edges) pieces.Join(half.from, half.to);

  // Bounded regions trace counter-clockwise, the outside of every piece clockwise.
  std::vector<PlanarRegion> regions;
  std::vector<uint32_t> region_pieces;
  std::vector<PieceOuterBoundary> outer_boundaries;
  std::vector<bool> walked(ring.half_edges.size(), false);
  for (uint32_t start = 0; start < ring.half_edges.size(); ++start) {
    if (walked[start]) continue;
    std::optional<TracedRegionLoop> traced = TraceRegionLoop(graph, ring, start, walked);
    if (!traced) continue;
    const double area = SignedArea2D(traced->polygon);
    const uint32_t piece = pieces.Root(ring.half_edges[start].from);
    if (!IsRegionBoundary(*traced, area)) {
      if (area >= 0.0) {
        if (pinched == PinchedRegions::kDropped) continue;
        if (std::optional<TouchedRegion> touched = SplitTouchingHoles(*traced)) {
          PlanarRegion& region = regions.emplace_back();
          static_cast<LoopEdges&>(region) = std::move(touched->outer.loop);
          region.polygon = std::move(touched->outer.polygon);
          region.area = SignedArea2D(region.polygon);
          region.sample = InteriorSamplePoint(region.polygon);
          region.holes = std::move(touched->holes);
          region_pieces.push_back(piece);
        }
        continue;
      }
      for (TracedRegionLoop& part : SplitAtRepeatedVertices(*traced)) {
        const double part_area = SignedArea2D(part.polygon);
        if (part_area < 0.0 && IsRegionBoundary(part, part_area)) {
          outer_boundaries.push_back({std::move(part.loop), piece, part.polygon.front()});
        }
      }
      continue;
    }
    if (area < 0.0) {
      outer_boundaries.push_back({std::move(traced->loop), piece, traced->polygon.front()});
      continue;
    }
    PlanarRegion& region = regions.emplace_back();
    static_cast<LoopEdges&>(region) = std::move(traced->loop);
    region.polygon = std::move(traced->polygon);
    region.area = area;
    region.sample = InteriorSamplePoint(region.polygon);
    region_pieces.push_back(piece);
  }

  const geometry::BoxTree bounds = RegionBounds(regions);
  for (size_t j = 0; j < regions.size(); ++j) {
    regions[j].parent = SmallestRegionHolding(regions, bounds, regions[j].sample,
                                              [&](size_t k) { return k != j && regions[k].area > regions[j].area; });
  }

  std::vector<bool> gave_hole(graph.positions.size(), false);
  for (PieceOuterBoundary& outer : outer_boundaries) {
    const std::optional<size_t> around = SmallestRegionHolding(
        regions, bounds, outer.first_point, [&](size_t k) { return region_pieces[k] != outer.piece; });
    if (!around) continue;
    regions[*around].holes.push_back(std::move(outer.loop));
    gave_hole[outer.piece] = true;
  }

  // A nested piece whose outside gave no boundary still cuts each of its regions.
  for (size_t r = 0; r < regions.size(); ++r) {
    const std::optional<size_t> parent = regions[r].parent;
    if (!parent || gave_hole[region_pieces[r]] || region_pieces[*parent] == region_pieces[r]) continue;
    LoopEdges hole = static_cast<const LoopEdges&>(regions[r]);
    hole.Reverse();
    regions[*parent].holes.push_back(std::move(hole));
  }
  return regions;
}

}  // namespace model::detail
