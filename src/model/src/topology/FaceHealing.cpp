// Face healing after edge erasure: the faces that used an erased edge are replaced, plane by plane, by one face per
// area that the remaining coplanar edges enclose.
#include "topology/detail/FaceHealing.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/PluginDataMerge.h"
#include "derived/detail/InteriorSamplePoint.h"
#include "derived/detail/PlanarRegions.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/LoopTools.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
namespace {

using FaceGroup = std::span<const FaceSnapshot* const>;

// Returns two parallel lists: entry i of `reversed` tells which way the loop runs along entry i of
// `edges`. LoopPoints and the projections read them by the same index, so anything that reorders
// one list has to reorder the other.
LoopEdges ReadLoopEdges(const ModelState& state, EntityId loop) {
  LoopEdges edges;
  for (const EntityId use : state.entities[loop].payload.Get<LoopRecord>().edge_uses) {
    const EdgeUseRecord& record = state.entities[use].payload.Get<EdgeUseRecord>();
    edges.edges.push_back(record.edge);
    edges.reversed.push_back(record.reversed);
  }
  return edges;
}

// The first vertex of each edge use.
std::vector<Point3> LoopPoints(const ModelState& state, const LoopEdges& loop) {
  std::vector<Point3> points;
  points.reserve(loop.edges.size());
  for (size_t i = 0; i < loop.edges.size(); ++i) {
    const EdgeRecord& edge = StoredEdge(state, loop.edges[i]);
    // A reversed use runs from the edge's end to its start, so its first vertex is the edge's end.
    // With edge A-B used forward and edge C-B used reversed, the points come out as A, B.
    points.push_back(StoredPosition(state, loop.reversed[i] ? edge.end : edge.start));
  }
  return points;
}

// The plane through the first point, the second and the first later point off their line, when every point of the
// loop lies in it.
std::optional<Plane> OuterLoopPlane(const std::vector<Point3>& points) {
  if (points.size() < 3) return std::nullopt;
  for (size_t k = 2; k < points.size(); ++k) {
    // No frame comes back while points[k] is on the line through the first two points. For (0,0),
    // (1,0), (2,0), (2,1) in one plane, k = 2 is skipped and k = 3 gives the plane. The first
    // frame found is final: one point off it means the loop has no plane.
    const std::optional<Plane> plane = MakePlaneFrame(points[0], points[1] - points[0], points[k] - points[0]);
    if (!plane) continue;
    if (!std::ranges::all_of(points, [&](const Point3& p) { return plane->Contains(p); })) return std::nullopt;
    return plane;
  }
  return std::nullopt;
}

// The largest net area wins; areas within a relative 1e-9 of each other go to the lower face id.
const FaceSnapshot* LargestFace(std::span<const FaceSnapshot* const> sources) {
  // `sources` must hold at least one face. MergeGroup ensures this by falling back to the
  // containing face.
  const FaceSnapshot* best = sources.front();
  for (const FaceSnapshot* candidate : sources.subspan(1)) {
    const double a = candidate->net_area;
    const double b = best->net_area;
    // The tolerance scales with the larger area: areas of 4 and 4 + 1e-10 differ by less than
    // 4e-9, so they tie and the lower id decides.
    const double tolerance = std::max(std::abs(a), std::abs(b)) * 1e-9;
    if (a - b > tolerance || (std::abs(a - b) <= tolerance && candidate->face < best->face)) best = candidate;
  }
  return best;
}

}  // namespace

// Completes the set of erased edges first and captures the faces second, because TakeSnapshot
// tests each loop against the finished set. Nothing is written here; the later steps work from
// these snapshots.
FaceHealContext::FaceHealContext(ModelState& state, uint64_t context, uint64_t token, std::span<const EntityId> edges)
    : state_(state), context_(context), token_(token), writer_(state) {
  for (const EntityId edge : edges) {
    erased_edges_.insert(edge);
    const OptionalId curve = StoredEdge(state_, edge).curve;
    // The second half of the test is false for a curve already met, so several erased segments of
    // one curve expand its edge list just once.
    if (!curve || !erased_curves_.insert(*curve).second) continue;
    // Erasing one segment of a curve erases the whole curve.
    for (const EntityId member : CurveEdgeList(std::as_const(state_.entities)[*curve])) erased_edges_.insert(member);
  }
  // Only faces that use an erased edge take part; the edge uses lead to them, and ascending ids keep the order
  // of the context's face list.
  std::vector<EntityId> faces;
  for (const EntityId edge : erased_edges_) {
    for (const EntityId use : state_.EdgeUsesAtEdge(context_, edge)) {
      if (const EntityRecord* record = state_.entities.FindLive(use)) {
        faces.push_back(record->payload.Get<EdgeUseRecord>().face);
      }
    }
  }
  // A face is listed once for each of its uses of an erased edge. Without the sort and unique it
  // would be captured, and later replaced, more than once.
  std::ranges::sort(faces);
  faces.erase(std::ranges::unique(faces).begin(), faces.end());
  const MemberIds& members = state_.contexts[context_].faces;
  for (const EntityId face : faces) {
    const EntityRecord* record = state_.entities.FindLive(face);
    if (record == nullptr || !members.Contains(face)) continue;
    FaceSnapshot snapshot = TakeSnapshot(face, record->payload.Get<FaceRecord>());
    if (snapshot.touches_erased_edge) snapshots_.push_back(std::move(snapshot));
  }
}

FaceSnapshot FaceHealContext::TakeSnapshot(EntityId face, const FaceRecord& record) const {
  FaceSnapshot snapshot{face, {}, *record.attributes, std::nullopt, 0.0, false, record.hidden};
  for (const EntityId loop : record.loops) snapshot.loops.push_back(ReadLoopEdges(state_, loop));
  snapshot.touches_erased_edge = std::ranges::any_of(snapshot.loops, [&](const LoopEdges& loop) {
    return std::ranges::any_of(loop.edges, [&](EntityId edge) { return erased_edges_.contains(edge); });
  });
  // A face that leaves here or at the next return has no plane and a net area of 0. GroupByPlane
  // passes over it, so Finish deletes it without a replacement.
  if (snapshot.loops.empty()) return snapshot;
  snapshot.plane = OuterLoopPlane(LoopPoints(state_, snapshot.loops.front()));
  if (!snapshot.plane) return snapshot;
  for (size_t i = 0; i < snapshot.loops.size(); ++i) {
    const double area = std::abs(SignedArea2D(ProjectLoopEdges(state_, *snapshot.plane, snapshot.loops[i])));
    // The first loop is the outer boundary and the others are holes. Absolute areas make the
    // result independent of the loops' direction: an outer area of 10 with a hole of 3 gives 7.
    snapshot.net_area += i == 0 ? area : -area;
  }
  return snapshot;
}

// The groups hold pointers into snapshots_, so that list must not grow or be reordered while they
// are in use.
std::vector<std::pair<Plane, std::vector<const FaceSnapshot*>>> FaceHealContext::GroupByPlane() const {
  std::vector<std::pair<Plane, std::vector<const FaceSnapshot*>>> groups;
  for (const FaceSnapshot& snapshot : snapshots_) {
    if (!snapshot.touches_erased_edge || !snapshot.plane) continue;
    // Coincidence is not transitive: a face joins the first listed plane it coincides with, and only that one.
    const auto group = std::ranges::find_if(groups, [&](const auto& g) { return g.first.Coincides(*snapshot.plane); });
    if (group != groups.end()) {
      group->second.push_back(&snapshot);
    } else {
      groups.push_back({*snapshot.plane, {&snapshot}});
    }
  }
  return groups;
}

// Collects the remaining edges in the plane that can be reached from the group's loops. The seeds
// include the ends of the erased edges, since the captured loops still list those edges.
std::vector<EntityId> FaceHealContext::ConnectedCoplanarEdges(const Plane& plane, FaceGroup group) const {
  std::unordered_set<EntityId> reached;
  std::vector<EntityId> frontier;
  auto reach = [&](EntityId vertex) {
    // A vertex enters the frontier only the first time it is reached, which is what makes the
    // flood end on closed outlines.
    if (reached.insert(vertex).second) frontier.push_back(vertex);
  };
  for (const FaceSnapshot* face : group) {
    for (const LoopEdges& loop : face->loops) {
      for (const EntityId edge : loop.edges) {
        const EdgeRecord& record = StoredEdge(state_, edge);
        reach(record.start);
        reach(record.end);
      }
    }
  }
  // Flood from the group's boundary vertices along the plane's edges, so that the walk costs what it reaches
  // rather than the context's edge list; the result keeps that list's ascending order.
  std::unordered_set<EntityId> visited;
  std::vector<EntityId> connected;
  std::vector<EntityId> at_vertex;
  while (!frontier.empty()) {
    const EntityId vertex = frontier.back();
    frontier.pop_back();
    const std::span<const EntityId> found = state_.EdgesAtVertex(context_, vertex);
    at_vertex.assign(found.begin(), found.end());
    for (const EntityId edge : at_vertex) {
      // An edge is met from both of its ends. It is marked before the tests below, so a rejected
      // edge is not tested again either.
      if (!visited.insert(edge).second) continue;
      if (state_.entities.FindLive(edge) == nullptr || erased_edges_.contains(edge)) continue;
      const EdgeRecord& record = StoredEdge(state_, edge);
      // Both ends must lie in the plane. An edge that leaves it is dropped and its far vertex is
      // not reached through it, so the flood does not climb onto neighbouring planes.
      if (!plane.Contains(StoredPosition(state_, record.start)) ||
          !plane.Contains(StoredPosition(state_, record.end))) {
        continue;
      }
      connected.push_back(edge);
      reach(record.start);
      reach(record.end);
    }
  }
  std::ranges::sort(connected);
  return connected;
}

// Builds the new faces while the old ones and the erased edges are still stored, because the
// captured loops are projected through those edges. The old faces go only after every region has
// been handled.
std::expected<void, ModelError> FaceHealContext::MergeGroup(const Plane& plane, FaceGroup group) {
  const std::vector<EntityId> edges = ConnectedCoplanarEdges(plane, group);
  for (const PlanarRegion& region : DiscoverPlanarRegions(state_, edges, plane)) {
    std::vector<const FaceSnapshot*> containing;
    for (const FaceSnapshot* face : group) {
      // The test uses the captured loops, erased edges included, so it asks whether the area was
      // filled before the erasure.
      if (CapturedFaceContains(state_, plane, face->loops, region.sample)) containing.push_back(face);
    }
    if (containing.empty()) continue;  // a hole, or the area of a face the erasure did not touch
    if (containing.size() > 1) {
      return std::unexpected(ModelError(ModelError::kGeometry, "affected coplanar faces have overlapping interiors",
                                        {containing[0]->face.GetValue(), containing[1]->face.GetValue()}, {context_}));
    }
    std::vector<const FaceSnapshot*> sources;
    for (const FaceSnapshot* face : group) {
      const std::vector<cgmath::Point2<double>> outline = ProjectLoopEdges(state_, plane, face->loops.front());
      // A source is an old face whose own interior point falls in the new region. When the edge
      // between two squares is erased, both sample points lie in the merged rectangle and both
      // squares are sources.
      if (PointInPolygon2D(region.polygon, InteriorSamplePoint(outline))) sources.push_back(face);
    }
    // A region may contain no old face's sample point, for example when it is only a part of one
    // face. The face that covers it then supplies the attributes.
    if (sources.empty()) sources = containing;
    const FaceSnapshot& representative = *LargestFace(sources);

    FaceAttributes attributes = representative.attributes;
    for (const FaceSnapshot* source : sources) {
      // Only the plugin data is combined over all sources; the other attributes and the hidden
      // flag come from the representative alone.
      attributes.plugin_data = MergeSharedPluginData(attributes.plugin_data, source->attributes.plugin_data);
    }

    // The outline goes first and the holes after it, the order in which TakeSnapshot and
    // MergeGroup read a face's loops.
    std::vector<LoopEdges> loops{static_cast<const LoopEdges&>(region)};
    loops.insert(loops.end(), region.holes.begin(), region.holes.end());
    // The new face keeps the facing of the face whose attributes it takes.
    if (SignedArea2D(ProjectLoopEdges(state_, plane, representative.loops.front())) < 0) {
      for (LoopEdges& loop : loops) loop.Reverse();
    }
    writer_.CreateFace(context_, loops, attributes, representative.hidden);
  }
  for (const FaceSnapshot* face : group) {
    writer_.DeleteFaceWithLoops(face->face);
    // Finish skips the faces noted here, so none is deleted twice. A group whose edges enclose
    // nothing any more loses its faces without a successor.
    merged_away_.insert(face->face);
  }
  return {};
}

std::expected<void, ModelError> FaceHealContext::MergeFacesAcrossErasedEdges() {
  for (const auto& [plane, group] : GroupByPlane()) {
    if (auto merged = MergeGroup(plane, group); !merged) return merged;
  }
  return {};
}

// Must come after the merging, which still reads the erased edges. Faces go first, then curves,
// then edges; the vertices are not deleted but returned, each once and in ascending order, for the
// caller to deal with.
std::vector<EntityId> FaceHealContext::Finish() {
  for (const FaceSnapshot& snapshot : snapshots_) {
    if (snapshot.touches_erased_edge && !merged_away_.contains(snapshot.face))
      writer_.DeleteFaceWithLoops(snapshot.face);
  }
  // Ordered copies make the deletions run in ascending id order, whatever order the edges were
  // given in.
  const std::set<EntityId> curves(erased_curves_.begin(), erased_curves_.end());
  const std::set<EntityId> edges(erased_edges_.begin(), erased_edges_.end());
  std::set<EntityId> vertices;
  for (const EntityId curve : curves) writer_.Delete(curve);
  for (const EntityId edge : edges) {
    const EdgeRecord& record = StoredEdge(state_, edge);
    vertices.insert(record.start);
    vertices.insert(record.end);
    writer_.Delete(edge);
  }
  state_.NoteContextChange(token_, context_, ChangeCategory::kGeometry | ChangeCategory::kTopology);
  writer_.Finish();
  return {vertices.begin(), vertices.end()};
}

std::expected<std::vector<EntityId>, ModelError> HealFacesAfterEdgeErasure(ModelState& state, uint64_t context,
                                                                           uint64_t token,
                                                                           std::span<const EntityId> edges) {
  // With no edges, no context is built, so nothing is written and no change is noted.
  if (edges.empty()) return std::vector<EntityId>{};
  FaceHealContext heal(state, context, token, edges);
  if (auto merged = heal.MergeFacesAcrossErasedEdges(); !merged) return std::unexpected(std::move(merged.error()));
  return heal.Finish();
}

}  // namespace model::detail
