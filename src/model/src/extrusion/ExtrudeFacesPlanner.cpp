// The planner's state, the reading of the selected faces, and the lookups every later step shares.
#include "extrusion/detail/ExtrudeFacesPlanner.h"

#include <algorithm>
#include <ranges>

#include "core/detail/Check.h"
#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail::extrusion {

namespace {

// Reads the selected faces into `faces` and `face_order` and answers the questions the planning
// steps ask about vertices, loops and neighbouring faces. Positions are handled in the frame that
// `transform` maps the model into, and `inverse` leads back. `CollectFaces` must run first,
// because the later steps look up its entries. A key that isn't moved takes its position from the
// model, while a moved one needs an entry in `vertex_positions`, so it can be asked for only after
// the vertex solve.
constexpr std::string_view kSource = "src\\model\\src\\extrusion\\ExtrudeFacesPlanner";
// How far around a planned vertex the face index is asked for faces it may land on or touch.
constexpr double kNearReach = 1e-7;

}  // namespace

// The first loop gives the normal, but the points of all loops, holes included, must lie in the
// common plane. An empty, degenerate or warped polygon gives no value, and `BuildGroupSurfaces`
// then triangulates the face instead of moving it as one.
std::optional<Vector3> FlatNormal(const PolygonSet& loops) {
  if (loops.empty()) return std::nullopt;
  const std::optional<Vector3> normal = geometry::PolygonNormal(loops.front());
  if (!normal) return std::nullopt;
  const Plane frame = MakePolygonFrame(loops);
  for (const std::vector<Point3>& loop : loops) {
    if (!std::ranges::all_of(loop, [&](const Point3& point) { return frame.Contains(point); })) return std::nullopt;
  }
  return normal;
}

// The transform is inverted here, so `CheckArguments` has to accept it before a planner is made.
// The shared pointer in `model` keeps the object behind the `state` reference alive.
ExtrudeFacesPlanner::ExtrudeFacesPlanner(std::shared_ptr<ModelState> model_state, uint64_t context_index,
                                         const cgmath::Affine3<double>& extrusion_transform, double extrusion_distance,
                                         bool separate)
    : model(std::move(model_state)),
      state(*model),
      context(context_index),
      transform(extrusion_transform),
      inverse(extrusion_transform.Inverse()),
      distance(extrusion_distance),
      separate_faces(separate) {}

std::expected<void, ModelError> ExtrudeFacesPlanner::CollectFaces(std::span<const EntityId> face_ids) {
  for (const EntityId id : face_ids) {
    const FaceRecord& record = state.entities[id].payload.Get<FaceRecord>();
    // The group stays -1 until `BuildSurfaces` numbers the groups.
    FaceInfo info{.id = id, .loops = {}, .normal = {}, .record = record, .group = -1};
    // One set for all loops of the face, so an edge met again in another loop is refused too. It
    // starts empty for each face, since two selected faces may well share an edge.
    std::set<EntityId> met_edges;
    std::vector<Point3> outer;
    for (const EntityId loop : record.loops) {
      EdgeLoop& edges = info.loops.emplace_back();
      for (const EntityId use_id : state.entities[loop].payload.Get<LoopRecord>().edge_uses) {
        const EdgeUseRecord& use = state.entities[use_id].payload.Get<EdgeUseRecord>();
        if (!met_edges.insert(use.edge).second) {
          return std::unexpected(
              ModelError::Geometry("Extrude can't move a face whose boundary runs along one edge twice."));
        }
        const EdgeRecord& edge = state.entities[use.edge].payload.Get<EdgeRecord>();
        // Stored in the direction the face runs the edge: an edge from 5 to 8 that is used
        // reversed becomes 8 to 5.
        const LoopEdge loop_edge =
            use.reversed ? LoopEdge{use.edge, edge.end, edge.start} : LoopEdge{use.edge, edge.start, edge.end};
        edges.push_back(loop_edge);
        // The size is 1 only while the first loop is read, so holes add nothing to the polygon the
        // normal is measured on.
        if (info.loops.size() == 1)
          outer.push_back(transform(state.entities[loop_edge.from].payload.Get<VertexRecord>().position));
      }
    }
    const std::optional<Vector3> normal = geometry::PolygonNormal(outer);
    if (!normal) return std::unexpected(ModelError::Geometry("Extrude can't move a degenerate face."));
    info.normal = *normal;
    faces.emplace(id, std::move(info));
    // Keeps the order of the request, which numbers the groups and orders the planes. The ids must
    // be distinct: a repeated one would be listed here twice while `faces` kept a single entry.
    face_order.push_back(id);
  }
  return {};
}

// Turning a loop over takes both the reversed order and the swapped ends: A-B, B-C, C-A becomes
// A-C, C-B, B-A, which is still connected.
std::vector<EdgeLoop> ExtrudeFacesPlanner::OrientedLoops(const FaceInfo& info) const {
  std::vector<EdgeLoop> loops = info.loops;
  if (!reversed_faces.contains(info.id)) return loops;
  for (EdgeLoop& loop : loops) {
    std::ranges::reverse(loop);
    for (LoopEdge& edge : loop) std::swap(edge.from, edge.to);
  }
  return loops;
}

// The frame is measured on the first request and cached. A face without a normal is cached as an
// empty value, so it isn't measured again, and gives null each time.
const Plane* ExtrudeFacesPlanner::FaceFrame(EntityId face) {
  auto found = face_frames.find(face);
  if (found == face_frames.end()) {
    const PolygonSet loops = FaceLoopPolygons(state, face, transform);
    std::optional<Plane> frame;
    if (!loops.empty() && geometry::PolygonNormal(loops.front())) frame = MakePolygonFrame(loops);
    found = face_frames.emplace(face, frame).first;
  }
  return found->second ? &*found->second : nullptr;
}

// Follows a single step: the key that an alias names is not looked up again.
VertexKey ExtrudeFacesPlanner::MovedKey(EntityId vertex, int32_t group) const {
  const VertexKey key{vertex, group};
  const auto alias = vertex_aliases.find(key);
  return alias == vertex_aliases.end() ? key : alias->second;
}

// An empty result means that no other face uses the edge, which `BuildGroupSurfaces` takes as a
// free edge of the sheet.
std::vector<EntityId> ExtrudeFacesPlanner::OtherFacesAtEdge(EntityId edge, EntityId face) const {
  std::vector<EntityId> others;
  for (const EntityId use : state.EdgeUsesAtEdge(context, edge)) {
    const EntityId use_face = state.entities[use].payload.Get<EdgeUseRecord>().face;
    if (use_face != face) others.push_back(use_face);
  }
  return others;
}

Point3 ExtrudeFacesPlanner::KeyPosition(const VertexKey& key) const {
  if (!key.IsMoved()) return transform(state.entities[key.vertex].payload.Get<VertexRecord>().position);
  const auto found = vertex_positions.find(key);
  // The vertex solve positions every moved copy of every selected face, and only those copies enter new loops.
  QUARVEL_CHECK(found != vertex_positions.end(), kSource, "moved copy of vertex {} has no position",
                key.vertex.GetValue());
  return found->second;
}

// Loop and corner indices match those of the keys, so callers can use one index for both.
PolygonSet ExtrudeFacesPlanner::LoopPositions(std::span<const KeyLoop> loops) const {
  PolygonSet positions;
  positions.reserve(loops.size());
  for (const KeyLoop& loop : loops) {
    std::vector<Point3>& points = positions.emplace_back();
    points.reserve(loop.size());
    for (const VertexKey& key : loop) points.push_back(KeyPosition(key));
  }
  return positions;
}

// The box is in the planner's frame, so `inverse` is passed along for the index. Its sides are
// 2e-7 long, and what it finds are candidates that the caller still has to test.
std::vector<EntityId> ExtrudeFacesPlanner::FacesNear(const Point3& point) const {
  const Vector3 reach{kNearReach, kNearReach, kNearReach};
  return state.GetFaceIndex(context).FindFacesInBox({point - reach, point + reach}, inverse);
}

// Returns copies of the uses in their stored direction, without the turn that `OrientedLoops`
// applies. Callers must honour `reversed` themselves.
std::vector<std::vector<EdgeUseRecord>> ExtrudeFacesPlanner::FaceUses(EntityId face) const {
  std::vector<std::vector<EdgeUseRecord>> loops;
  for (const EntityId loop : state.entities[face].payload.Get<FaceRecord>().loops) {
    std::vector<EdgeUseRecord>& uses = loops.emplace_back();
    for (const EntityId use : state.entities[loop].payload.Get<LoopRecord>().edge_uses) {
      uses.push_back(state.entities[use].payload.Get<EdgeUseRecord>());
    }
  }
  return loops;
}

// Built anew on each call, so the result covers only the faces replaced so far.
std::set<EntityId> ExtrudeFacesPlanner::RemovedFaces() const {
  std::set<EntityId> removed(face_order.begin(), face_order.end());
  for (const auto& [index, face] : replaced_faces) removed.insert(face);
  return removed;
}

}  // namespace model::detail::extrusion
