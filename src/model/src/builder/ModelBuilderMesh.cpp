// The model builder's mesh step: the records Entities::AddMesh makes, in its order and with its ids, placed from
// several threads without a journal.
#include <algorithm>
#include <numeric>
#include <ranges>

#include "builder/detail/MeshEdgeTable.h"
#include "builder/detail/MeshFacePlans.h"
#include "builder/detail/ModelBuilderImpl.h"
#include "core/detail/MemoryRegions.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/ModelBuilder.h"

namespace model {
namespace {

using detail::EntityRecord;

// Where each record of the mesh goes. Per face, in the order the faces come: the vertices and edges it is the
// first to use (each edge right after any of its vertices made for it), then the face, its edge uses and its loop.
struct MeshIdLayout {
  std::vector<EntityId> vertices;      // per point; none for a point no face uses
  std::vector<EntityId> edges;         // per edge of the table
  std::vector<EntityId> faces;         // per plan; its uses and loop follow it
  std::vector<EntityId> new_vertices;  // ascending
  std::vector<EntityId> elements;      // the edges and faces, ascending
  uint64_t end = 0;                    // the first id after the mesh
};

MeshIdLayout LayOut(uint64_t first, size_t point_count, std::span<const detail::MeshFacePlan> plans,
                    const detail::MeshEdges& table) {
  MeshIdLayout layout;
  layout.vertices.resize(point_count);
  layout.edges.resize(table.edges.size());
  layout.faces.resize(plans.size());
  layout.elements.reserve(table.edges.size() + plans.size());
  uint64_t next = first;
  const auto vertex = [&](uint32_t point) {
    if (layout.vertices[point].IsNone()) {
      layout.vertices[point] = EntityId(next++);
      layout.new_vertices.push_back(layout.vertices[point]);
    }
  };
  uint32_t made = 0;
  for (size_t f = 0; f < plans.size(); ++f) {
    for (uint64_t s = table.side_starts[f]; s < table.side_starts[f + 1]; ++s) {
      if (table.side_edges[s] != made) continue;
      vertex(table.edges[made].lo);
      vertex(table.edges[made].hi);
      layout.edges[made++] = EntityId(next);
      layout.elements.emplace_back(next++);
    }
    layout.faces[f] = EntityId(next);
    layout.elements.emplace_back(next);
    next += 2 + plans[f].corners.size();
  }
  layout.end = next;
  return layout;
}

void AppendIds(detail::MemberIds& list, std::span<const EntityId> ids) {
  list.AppendInParallel(ids.size(), [&](size_t begin, size_t end, EntityId* out) {
    std::copy(ids.begin() + static_cast<ptrdiff_t>(begin), ids.begin() + static_cast<ptrdiff_t>(end), out);
  });
}

}  // namespace

std::expected<uint64_t, ModelError> ModelBuilder::AddMesh(Entities context,
                                                          std::span<const cgmath::Point3<double>> points,
                                                          std::span<const MeshPolygon> polygons,
                                                          const MeshSoftening& softening) {
  Impl& impl = Building();
  const std::optional<uint64_t> resolved = impl.ResolveContext(context);
  if (!resolved)
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "a mesh needs a drawing context of its builder"));
  if (auto checked = detail::CheckMeshInput(points, polygons, softening); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  detail::ModelState& state = *impl.state;
  auto plans = detail::PlanMeshFaces(state, impl.state, points, polygons);
  if (!plans) return std::unexpected(std::move(plans.error()));
  const detail::MeshEdges table = detail::FindMeshEdges(points.size(), *plans, softening);
  detail::RecordStore& records = state.entities;
  const MeshIdLayout layout = LayOut(records.Count(), points.size(), *plans, table);

  // Every chunk exists before the workers start, and the first writes to the fresh memory spread over them.
  records.MakeRoom(layout.end);
  parallel::ParallelFor(points.size(), [&](size_t begin, size_t end) {
    for (size_t p = begin; p < end; ++p) {
      if (layout.vertices[p].IsNone()) continue;
      records.Place(layout.vertices[p], {EntityType::kVertex, false, detail::VertexRecord{points[p]}});
    }
  });
  parallel::ParallelFor(table.edges.size(), [&](size_t begin, size_t end) {
    for (size_t e = begin; e < end; ++e) {
      detail::EdgeRecord record;
      record.start = layout.vertices[table.edges[e].lo];
      record.end = layout.vertices[table.edges[e].hi];
      record.soft = table.edges[e].soft;
      record.smooth = table.edges[e].soft;
      records.Place(layout.edges[e], {EntityType::kEdge, false, std::move(record)});
    }
  });
  parallel::ParallelFor(plans->size(), [&](size_t begin, size_t end) {
    for (size_t f = begin; f < end; ++f) {
      const detail::MeshFacePlan& plan = (*plans)[f];
      const EntityId face = layout.faces[f];
      const size_t n = plan.corners.size();
      const EntityId loop(face.GetValue() + 1 + n);
      detail::LoopRecord loop_record;
      loop_record.face = face;
      for (size_t i = 0; i < n; ++i) {
        const EntityId use(face.GetValue() + 1 + i);
        const bool reversed = plan.corners[(i + 1) % n] < plan.corners[i];
        records.Place(use, {EntityType::kEdgeUse, false,
                            detail::EdgeUseRecord{layout.edges[table.side_edges[table.side_starts[f] + i]], reversed,
                                                  loop, face}});
        loop_record.edge_uses.push_back(use);
      }
      records.Place(loop, {EntityType::kLoop, false, std::move(loop_record)});
      detail::FaceRecord face_record;
      face_record.loops.push_back(loop);
      const std::optional<Material>& material = polygons[plan.polygon].material;
      if (material) face_record.attributes.Set(&detail::FaceAttributes::material, material->GetId());
      records.Place(face, {EntityType::kFace, false, std::move(face_record)});
    }
  });
  records.RaiseCount(layout.end);

  const uint64_t c = *resolved;
  AppendIds(state.MemberList(c, detail::ListNumber::kVertices), layout.new_vertices);
  AppendIds(state.MemberList(c, detail::ListNumber::kEdges), layout.edges);
  AppendIds(state.MemberList(c, detail::ListNumber::kFaces), layout.faces);
  AppendIds(state.MemberList(c, detail::ListNumber::kElements), layout.elements);
  state.MemberList(c, detail::ListNumber::kEdgeUses)
      .AppendInParallel(table.side_edges.size(), [&](size_t begin, size_t end, EntityId* out) {
        // The uses of face f are at sides [side_starts[f], side_starts[f + 1]) and follow the face's id.
        size_t f =
            static_cast<size_t>(std::ranges::upper_bound(table.side_starts, begin) - table.side_starts.begin()) - 1;
        for (size_t s = begin; s < end; ++s) {
          while (table.side_starts[f + 1] <= s) ++f;
          out[s - begin] = EntityId(layout.faces[f].GetValue() + 1 + (s - table.side_starts[f]));
        }
      });
  state.MemberList(c, detail::ListNumber::kLoops)
      .AppendInParallel(plans->size(), [&](size_t begin, size_t end, EntityId* out) {
        for (size_t f = begin; f < end; ++f) {
          out[f - begin] = EntityId(layout.faces[f].GetValue() + 1 + (*plans)[f].corners.size());
        }
      });
  return plans->size();
}

}  // namespace model
