// A face's loops as plain vertex ids and polygons, read straight from the records.
#include "core/detail/FaceLoops.h"

#include <type_traits>
#include <unordered_set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/ResolveRecord.h"
#include "model/IdHash.h"

namespace model::detail {
namespace {

// One position per id, in order and without dropping any: ReadExtrusionFace passes lists that
// LoopEntries has already rid of neighbouring repeats.
std::vector<cgmath::Point3<double>> VertexPositions(const ModelState& state, const std::vector<EntityId>& vertices,
                                                    const cgmath::Affine3<double>& transform) {
  std::vector<cgmath::Point3<double>> polygon;
  polygon.reserve(vertices.size());
  for (const EntityId vertex : vertices) {
    polygon.push_back(transform(state.entities[vertex].payload.Get<VertexRecord>().position));
  }
  return polygon;
}

// The loop's vertices in order, each made into an entry by `make`: a vertex that repeats the one before it, and a
// last one that closes the loop on the first, are left out. `see_use` meets every use with its edge, repeats too.
template <typename MakeEntry, typename SeeUse>
auto LoopEntries(const ModelState& state, EntityId loop, MakeEntry make, SeeUse see_use) {
  const RecordStore& records = state.entities;
  const auto& uses = records[loop].payload.Get<LoopRecord>().edge_uses;
  std::vector<std::invoke_result_t<MakeEntry, EntityId>> entries;
  entries.reserve(uses.size());
  // Both are meaningful only once `entries` holds something, hence the empty checks before they
  // are compared or set.
  EntityId first;
  EntityId last;
  for (const EntityId use_id : uses) {
    const EdgeUseRecord& use = records[use_id].payload.Get<EdgeUseRecord>();
    const EdgeRecord& edge = records[use.edge].payload.Get<EdgeRecord>();
    // This must come before the skip below, so that a use whose vertex is left out is still seen.
    see_use(use, edge);
    // A use contributes the vertex it starts from: an edge from 5 to 7 gives 5, and 7 when it is
    // used reversed.
    const EntityId vertex = use.reversed ? edge.end : edge.start;
    // Ids are compared, not entries, so two different vertices at the same position both stay.
    if (!entries.empty() && last == vertex) continue;
    if (entries.empty()) first = vertex;
    last = vertex;
    entries.push_back(make(vertex));
  }
  // Uses starting at 1, 2, 3, 1 give 1, 2, 3. One pop is enough because neighbouring repeats are
  // already gone, and the size check keeps the entry of a loop with a single vertex, where first
  // and last are equal.
  if (entries.size() > 1 && last == first) entries.pop_back();
  return entries;
}

void IgnoreUse(const EdgeUseRecord& /*use*/, const EdgeRecord& /*edge*/) {}

// The positions of the loop's entries carried through `transform`, each taken as its vertex is walked: no list of
// ids is made for every loop read.
template <typename SeeUse>
std::vector<cgmath::Point3<double>> LoopPolygonSeeing(const ModelState& state, EntityId loop,
                                                      const cgmath::Affine3<double>& transform, SeeUse see_use) {
  return LoopEntries(
      state, loop,
      [&](EntityId vertex) { return transform(state.entities[vertex].payload.Get<VertexRecord>().position); }, see_use);
}

}  // namespace

std::vector<EntityId> LoopVertices(const ModelState& state, EntityId loop) {
  return LoopEntries(
      state, loop, [](EntityId vertex) { return vertex; }, IgnoreUse);
}

// Unlike FaceLoopVertices this keeps every repeat and does not mark where one loop ends and the
// next begins. It adds one corner per edge use and leaves what `corners` already holds.
void AppendFaceCorners(const ModelState& state, EntityId face, std::vector<EntityId>& corners) {
  const RecordStore& records = state.entities;
  for (const EntityId loop : records[face].payload.Get<FaceRecord>().loops) {
    for (const EntityId use_id : records[loop].payload.Get<LoopRecord>().edge_uses) {
      const EdgeUseRecord& use = records[use_id].payload.Get<EdgeUseRecord>();
      const EdgeRecord& edge = records[use.edge].payload.Get<EdgeRecord>();
      corners.push_back(use.reversed ? edge.end : edge.start);
    }
  }
}

std::vector<cgmath::Point3<double>> LoopPolygon(const ModelState& state, EntityId loop,
                                                const cgmath::Affine3<double>& transform) {
  return LoopPolygonSeeing(state, loop, transform, IgnoreUse);
}

// A loop without entries still gets its empty list, so place n in the result is the face's loop n.
std::vector<std::vector<EntityId>> FaceLoopVertices(const ModelState& state, EntityId face) {
  const auto& loops = state.entities[face].payload.Get<FaceRecord>().loops;
  std::vector<std::vector<EntityId>> result;
  result.reserve(loops.size());
  for (const EntityId loop : loops) result.push_back(LoopVertices(state, loop));
  return result;
}

// BuildFaceIndex calls this from several threads at once, so it and the helpers below it must only
// read the state.
PolygonSet FaceLoopPolygons(const ModelState& state, EntityId face, const cgmath::Affine3<double>& transform) {
  const auto& loops = state.entities[face].payload.Get<FaceRecord>().loops;
  PolygonSet result;
  result.reserve(loops.size());
  for (const EntityId loop : loops) result.push_back(LoopPolygon(state, loop, transform));
  return result;
}

// Smooth uses are appended to `smooth_uses` without clearing it, each with the place of its loop's
// polygon in the result.
PolygonSet FaceLoopPolygons(const ModelState& state, EntityId face, const cgmath::Affine3<double>& transform,
                            std::vector<SmoothEdgeUse>& smooth_uses) {
  const auto& loops = state.entities[face].payload.Get<FaceRecord>().loops;
  PolygonSet result;
  result.reserve(loops.size());
  uint32_t place = 0;
  for (const EntityId loop : loops) {
    // The lambda reads `place` by reference, which is right because it runs only inside this call,
    // before the increment.
    result.push_back(LoopPolygonSeeing(state, loop, transform, [&](const EdgeUseRecord& use, const EdgeRecord& edge) {
      // Uses whose vertex was dropped from the polygon are recorded too, so the smooth uses do not
      // line up one to one with polygon points.
      if (edge.smooth) smooth_uses.push_back({use.edge, use.reversed, place});
    }));
    ++place;
  }
  return result;
}

std::expected<PolygonSet, ModelError> ReadExtrusionFace(const Face& face, const cgmath::Affine3<double>& transform) {
  const ModelState* state = ResolveState(face.GetState());
  // The payload is resolved only to prove that the id names a live face; the loops are then read
  // from the records, which would not be valid for a deleted one.
  if (state == nullptr || ResolveLivePayload<FaceRecord>(face.GetState(), face.GetId(), EntityType::kFace) == nullptr) {
    return std::unexpected(ModelError::InvalidEntity("face is deleted or expired", face.GetId()));
  }
  // Ids are read before positions, so the test below finds a vertex visited twice rather than two
  // vertices that happen to coincide.
  const std::vector<std::vector<EntityId>> loops = FaceLoopVertices(*state, face.GetId());
  for (const std::vector<EntityId>& loop : loops) {
    // The set is made anew for each loop, so a vertex shared by two loops of the face passes.
    std::unordered_set<EntityId> seen;
    seen.reserve(loop.size());
    for (const EntityId vertex : loop) {
      // LoopEntries has removed neighbouring and closing repeats, so one found here is a true
      // revisit: 1, 2, 3, 1 arrives as 1, 2, 3 and passes, while 1, 2, 3, 2, 4 is refused.
      if (!seen.insert(vertex).second) {
        return std::unexpected(ModelError::Geometry("face boundary revisits a vertex", {face.GetId().GetValue()}));
      }
    }
  }
  PolygonSet polygons;
  polygons.reserve(loops.size());
  for (const std::vector<EntityId>& loop : loops) polygons.push_back(VertexPositions(*state, loop, transform));
  return polygons;
}

}  // namespace model::detail
