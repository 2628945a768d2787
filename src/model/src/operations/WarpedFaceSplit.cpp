// Replacing a face that a vertex move bent out of its plane by planar faces over the same boundary.
#include "operations/detail/WarpedFaceSplit.h"

#include <map>
#include <set>
#include <utility>

#include "core/detail/LoopEdges.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/PolygonNormal.h"
#include "operations/detail/WarpRegions.h"

namespace model::detail {
namespace {

// Replaces a bent face with planar faces that keep its boundary. It first tries to cut off a
// single moved corner as a triangle and otherwise asks for a plan by planar regions. The chosen
// plan is validated at the current positions before anything is written; then fold edges are found
// or created, the old face is deleted and the new ones are built. The moves must already be in the
// state, with the earlier positions passed in separately.
Point3 WarpSplitPosition(const ModelState& state, EntityId vertex) {
  return state.entities[vertex].payload.Get<VertexRecord>().position;
}

using WarpSplitEdgeKey = std::pair<EntityId, EntityId>;

WarpSplitEdgeKey WarpSplitKey(EntityId a, EntityId b) {
  return a < b ? WarpSplitEdgeKey{a, b} : WarpSplitEdgeKey{b, a};
}

bool WarpSplitPlanIsValid(const ModelState& state, const WarpSplitPlan& plan) {
  for (const std::vector<std::vector<EntityId>>& face : plan.faces) {
    PolygonSet rings;
    for (const std::vector<EntityId>& loop : face) {
      std::vector<Point3>& ring = rings.emplace_back();
      for (const EntityId vertex : loop) ring.push_back(WarpSplitPosition(state, vertex));
    }
    if (!extrusion::ValidatePolygon(rings)) return false;
  }
  return true;
}

}  // namespace

// Handles a face with one loop and exactly one moved corner. In a quad A, B, C, D with C moved,
// the rest is D, A, B and the corner is B, C, D; they run along the fold between B and D in
// opposite directions, so both keep the old facing.
std::optional<WarpSplitPlan> PlanCornerCut(const std::vector<std::vector<LoopCorner>>& loops,
                                           const OldPositions& old_positions, const ModelState& state) {
  if (loops.size() != 1) return std::nullopt;
  const std::vector<LoopCorner>& loop = loops.front();
  const size_t n = loop.size();
  std::optional<size_t> moved;
  for (size_t k = 0; k < n; ++k) {
    if (!old_positions.contains(loop[k].vertex)) continue;
    if (moved) return std::nullopt;
    moved = k;
  }
  if (!moved || n < 3) return std::nullopt;
  const size_t i = *moved;
  const auto vertex_at = [&](size_t offset) { return loop[(i + offset) % n].vertex; };
  const Point3 before = old_positions.at(vertex_at(0));
  const Point3 now = WarpSplitPosition(state, vertex_at(0));
  // The neighbours did not move, so their current positions also describe the old face.
  const Point3 p = WarpSplitPosition(state, vertex_at(n - 1));
  const Point3 s = WarpSplitPosition(state, vertex_at(1));

  std::vector<Point3> old_face{before};
  std::vector<Point3> rest;
  std::vector<EntityId> rest_loop;
  for (size_t offset = 1; offset < n; ++offset) {
    old_face.push_back(WarpSplitPosition(state, vertex_at(offset)));
    rest.push_back(old_face.back());
    rest_loop.push_back(vertex_at(offset));
  }
  const std::optional<Vector3> old_normal = geometry::PolygonNormal(old_face);
  const std::optional<Vector3> rest_normal = geometry::PolygonNormal(rest);
  // The rest must face the same way as the old face, or the cut would turn it over.
  if (!old_normal || !rest_normal || cgmath::Dot(*old_normal, *rest_normal) <= 0) return std::nullopt;
  // The old corner must be convex. With normal (0,0,1), going (1,0), (1,1), (0,1) gives a cross
  // product of +1 and passes; at a reflex corner the cut would run outside the face.
  if (cgmath::Dot(*old_normal, cgmath::Cross(before - p, s - before)) <= 0) return std::nullopt;
  if (!extrusion::ValidatePolygon(PolygonSet{rest})) return std::nullopt;
  const std::vector<Point3> corner{p, now, s};
  if (!geometry::PolygonNormal(corner)) return std::nullopt;
  return WarpSplitPlan{{{rest_loop}, {{vertex_at(n - 1), vertex_at(0), vertex_at(1)}}}};
}

ModelError MakeWarpedFaceError(EntityId face, uint64_t context) {
  return ModelError(ModelError::kGeometry, "move would warp a face that cannot be split into planar faces",
                    {face.GetValue()}, {context});
}

// Every refusal comes before the first write, so a failed call adds no edges and leaves the face
// in place.
std::expected<void, ModelError> SplitWarpedFaces(ModelState& state, MutationWriter& writer, uint64_t context,
                                                 EntityId face, const OldPositions& old_positions) {
  const std::vector<std::vector<LoopCorner>> loops = FaceLoopCorners(state, face);
  if (loops.empty()) return std::unexpected(MakeWarpedFaceError(face, context));
  std::set<EntityId> seen;
  for (const std::vector<LoopCorner>& loop : loops) {
    for (const LoopCorner& corner : loop) {
      // Planning and the edge lookup tell corners apart by vertex id, so a vertex that appears
      // twice, in one loop or in two, is refused.
      if (!seen.insert(corner.vertex).second) return std::unexpected(MakeWarpedFaceError(face, context));
    }
  }
  std::optional<WarpSplitPlan> plan = PlanCornerCut(loops, old_positions, state);
  if (!plan) {
    auto regions = PlanPlanarRegions(loops, old_positions, state);
    // A stopped run keeps its own error and is not reported as a face that cannot be split.
    if (!regions) return std::unexpected(std::move(regions.error()));
    plan = std::move(*regions);
  }
  if (!plan || !WarpSplitPlanIsValid(state, *plan)) return std::unexpected(MakeWarpedFaceError(face, context));

  // Starting with the face's own edges makes the new faces reuse them along the old boundary, even
  // where the context has another edge between the same vertices.
  std::map<WarpSplitEdgeKey, EntityId> edges;
  for (const std::vector<LoopCorner>& loop : loops) {
    for (size_t k = 0; k < loop.size(); ++k) {
      edges.try_emplace(WarpSplitKey(loop[k].vertex, loop[(k + 1) % loop.size()].vertex), loop[k].edge);
    }
  }
  // Looks among the edges already used here, then in the context, and creates an edge last. The
  // result is remembered, so the second face along a fold gets the same edge as the first.
  const auto edge_between = [&](EntityId a, EntityId b) {
    const WarpSplitEdgeKey key = WarpSplitKey(a, b);
    if (const auto found = edges.find(key); found != edges.end()) return found->second;
    if (const std::span<const EntityId> existing = state.EdgesBetween(context, a, b); !existing.empty()) {
      return edges.emplace(key, existing.front()).first->second;
    }
    EdgeRecord record;
    record.start = a;
    record.end = b;
    const EntityId created = writer.Create(EntityType::kEdge, std::move(record));
    writer.AddToContext(context, created);
    return edges.emplace(key, created).first->second;
  };
  std::vector<std::vector<LoopEdges>> new_faces;
  for (const std::vector<std::vector<EntityId>>& planned : plan->faces) {
    std::vector<LoopEdges>& described = new_faces.emplace_back();
    for (const std::vector<EntityId>& loop : planned) {
      LoopEdges& edges_of_loop = described.emplace_back();
      for (size_t k = 0; k < loop.size(); ++k) {
        const EntityId edge = edge_between(loop[k], loop[(k + 1) % loop.size()]);
        edges_of_loop.edges.push_back(edge);
        // An edge stored as B to D is marked reversed in the loop that runs from D to B.
        edges_of_loop.reversed.push_back(writer.Read(edge).payload.Get<EdgeRecord>().start != loop[k]);
      }
    }
  }
  // Copied before the deletion, because the new faces take their attributes and hidden flag from
  // it.
  const FaceRecord old_face = writer.Read(face).payload.Get<FaceRecord>();
  writer.DeleteFaceWithLoops(face);
  for (const std::vector<LoopEdges>& loops_of_face : new_faces) {
    writer.CreateFace(context, loops_of_face, *old_face.attributes, old_face.hidden);
  }
  return {};
}

}  // namespace model::detail
