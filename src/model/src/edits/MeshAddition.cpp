// Adding an indexed polygon mesh to a drawing context in one pass, without merging it with what is there.
#include "builder/detail/MeshEdgeTable.h"
#include "builder/detail/MeshFacePlans.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/WorldReach.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/StopCheck.h"
#include "model/ValueChecks.h"

namespace model {

// Runs in two halves. The first checks the input, plans the faces and numbers the edges without
// writing; the second walks the plans and creates the records. Once writing starts, a stop request
// is the only error this code returns.
std::expected<std::vector<Face>, ModelError> Entities::AddMesh(const ModelOperation& operation,
                                                               std::span<const cgmath::Point3<double>> points,
                                                               std::span<const MeshPolygon> polygons,
                                                               const MeshSoftening& softening) const {
  auto locked = detail::LockActiveState(GetState(), operation,
                                        "adding a mesh requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (!IsValid())
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "a mesh needs a valid drawing context"));
  if (auto checked = detail::CheckMeshInput(points, polygons, softening); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  detail::ModelState& state = **locked;
  if (!detail::PointsStayInRange(state, GetContext(), points)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("mesh points")));
  }
  auto plans = detail::PlanMeshFaces(state, GetState(), points, polygons);
  if (!plans) return std::unexpected(std::move(plans.error()));
  auto found = detail::FindMeshEdges(points.size(), *plans, softening);
  if (!found) return std::unexpected(std::move(found.error()));
  const detail::MeshEdges& table = *found;

  // Records go in as the faces first need them: a vertex with the first edge at it, an edge with the first face
  // along it, then the face with its edge uses and loop.
  detail::MutationWriter writer(state);
  const uint64_t context = GetContext();
  // Holds one id per input point, none until the point is first used. A point that no face uses
  // never becomes a vertex, and two points at one position but with different indices become two
  // vertices.
  std::vector<EntityId> vertices(points.size());
  const auto vertex_of = [&](uint32_t point) {
    if (vertices[point].IsNone()) {
      vertices[point] = writer.Create(EntityType::kVertex, detail::VertexRecord{points[point]});
      writer.AddToContext(context, vertices[point]);
    }
    return vertices[point];
  };
  std::vector<EntityId> edges;
  edges.reserve(table.edges.size());
  std::vector<EntityId> face_ids;
  face_ids.reserve(plans->size());
  for (size_t f = 0; f < plans->size(); ++f) {
    // A stopped addition takes back the records it made so far as the writer goes.
    if (StopRequested()) return std::unexpected(StoppedError());
    const detail::MeshFacePlan& plan = (*plans)[f];
    detail::LoopEdges loop;
    loop.edges.reserve(plan.corners.size());
    loop.reversed.reserve(plan.corners.size());
    for (size_t i = 0; i < plan.corners.size(); ++i) {
      // The sides of all faces lie in one flat array, and side_starts gives where those of face f
      // begin. With two triangles, side 1 of the second is at 3 + 1 = 4.
      const uint32_t e = table.side_edges[table.side_starts[f] + i];
      // Relies on the table numbering edges in the order this walk first meets them, so an unseen
      // edge always has the next free number. Triangles 0,1,2 and 0,2,3 have sides 0,1,2 and
      // 2,3,4: edge 2 is reused by the second face, while 3 and 4 are created there.
      if (e == edges.size()) {
        const detail::MeshEdge& made = table.edges[e];
        detail::EdgeRecord record;
        record.start = vertex_of(made.lo);
        record.end = vertex_of(made.hi);
        record.soft = made.soft;
        record.smooth = made.soft;
        edges.push_back(writer.Create(EntityType::kEdge, std::move(record)));
        writer.AddToContext(context, edges.back());
      }
      loop.edges.push_back(edges[e]);
      // An edge runs from its lower point index to its higher one, so a side is reversed when its
      // next corner has the smaller index. Corners 0,2,1 give forward, reversed, reversed; the
      // modulo closes the last side back to corner 0.
      loop.reversed.push_back(plan.corners[(i + 1) % plan.corners.size()] < plan.corners[i]);
    }
    // The plan leads back to its source polygon because a polygon split into a fan has several
    // plans, and each of its faces takes the same material.
    const MeshPolygon& polygon = polygons[plan.polygon];
    const std::optional<EntityId> material =
        polygon.material ? std::optional<EntityId>(polygon.material->GetId()) : std::nullopt;
    face_ids.push_back(writer.CreateFace(context, std::span(&loop, 1), {.material = material}, false));
  }
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), context, ChangeCategory::kGeometry | ChangeCategory::kTopology);

  std::vector<Face> faces;
  faces.reserve(face_ids.size());
  // Faces come back in plan order, so the result can hold more faces than there were polygons.
  for (const EntityId id : face_ids) faces.emplace_back(GetState(), id);
  return faces;
}

}  // namespace model
