// The model builder's mesh step: the records Entities::AddMesh makes, in its order and with its ids, placed from
// several threads without a journal.
#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <ranges>

#include "builder/detail/MeshEdgeTable.h"
#include "builder/detail/MeshFacePlans.h"
#include "builder/detail/ModelBuilderImpl.h"
#include "core/detail/MemoryRegions.h"
#include "core/detail/PlanarPolygon.h"
#include "core/detail/StageScope.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/ReleaseLater.h"
#include "foundation/parallel/UnsetVector.h"
#include "foundation/parallel/WorkerPool.h"
#include "model/ModelBuilder.h"
#include "model/StopCheck.h"

namespace model {
namespace {

using detail::EntityRecord;

// From this many faces on, the plans and the edge table (some hundred megabytes for a million faces) are freed on
// a thread of their own: giving their pages back would hold up the validation that follows.
constexpr uint64_t kFacesReleasedApart = uint64_t{1} << 16;

// Where each record of the mesh goes. Per face, in the order the faces come: the vertices and edges it is the
// first to use (each edge right after any of its vertices made for it), then the face, its edge uses and its loop.
// Tens of megabytes for a million faces, written side by side.
struct MeshIdLayout {
  parallel::UnsetVector<EntityId> vertices;           // per point; none for a point no face uses
  parallel::UnsetVector<EntityId> edges;              // per edge of the table
  parallel::UnsetVector<EntityId> faces;              // per plan; its uses and loop follow it
  parallel::UnsetVector<EntityId> new_vertices;       // ascending
  parallel::UnsetVector<uint32_t> new_vertex_points;  // per new vertex, its point
  parallel::UnsetVector<EntityId> elements;           // the edges and faces, ascending
  uint64_t end = 0;                                   // the first id after the mesh
};

constexpr uint32_t kNoEdge = UINT32_MAX;

// Per point, the first edge of the table at it; kNoEdge for a point no edge uses. Found side by side, each point
// keeping the least edge any range saw at it. Unset when the run's stop was seen.
parallel::UnsetVector<uint32_t> FirstEdgeAt(size_t point_count, const detail::MeshEdges& table) {
  parallel::UnsetVector<uint32_t> first;
  parallel::AssignInParallel(first, point_count, kNoEdge);
  parallel::ParallelFor(table.edges.size(), [&](size_t begin, size_t end) {
    for (size_t e = begin; e < end; ++e) {
      for (const uint32_t point : {table.edges[e].lo, table.edges[e].hi}) {
        std::atomic_ref<uint32_t> at(first[point]);
        uint32_t held = at.load(std::memory_order_relaxed);
        while (e < held && !at.compare_exchange_weak(held, static_cast<uint32_t>(e), std::memory_order_relaxed)) {
        }
      }
    }
  });
  return first;
}

// Laid out side by side in ranges of faces: each range counts its records and new vertices, and then, from the
// counts of the ranges before it, writes their ids. A vertex is made with the first edge at it, and the faces first
// using an edge come in the edges' order, so neither depends on the ranges. None when the run's stop was seen.
std::optional<MeshIdLayout> LayOut(uint64_t first, size_t point_count, std::span<const detail::MeshFacePlan> plans,
                                   const detail::MeshEdges& table) {
  const parallel::UnsetVector<uint32_t> first_edge_at = FirstEdgeAt(point_count, table);
  if (StopRequested()) return std::nullopt;
  const auto new_vertices = [&](uint32_t e) -> uint32_t {
    const detail::MeshEdge& edge = table.edges[e];
    return (first_edge_at[edge.lo] == e ? 1 : 0) + (edge.hi != edge.lo && first_edge_at[edge.hi] == e ? 1 : 0);
  };
  parallel::WorkerPool& pool = parallel::WorkerPool::Shared();
  const parallel::PassPlan pass = parallel::PlanPass(plans.size(), pool.WorkerCount() + 1);
  const auto faces_of = [&](size_t range) {
    return std::pair(range * pass.range_size, std::min(plans.size(), (range + 1) * pass.range_size));
  };
  // Per range, the records and the new vertices of the ranges before it.
  std::vector<uint64_t> ids_before(pass.ranges + 1, 0);
  std::vector<uint64_t> vertices_before(pass.ranges + 1, 0);
  pool.Run(pass.ranges, [&](size_t r) {
    const auto [begin, end] = faces_of(r);
    uint64_t ids = 0;
    uint64_t vertices = 0;
    for (size_t f = begin; f < end; ++f) {
      if (StopRequested()) return;
      for (uint32_t e = table.first_edges[f]; e < table.first_edges[f + 1]; ++e) {
        const uint32_t made = new_vertices(e);
        ids += 1 + made;
        vertices += made;
      }
      ids += 2 + plans[f].corners.size();
    }
    ids_before[r + 1] = ids;
    vertices_before[r + 1] = vertices;
  });
  if (StopRequested()) return std::nullopt;
  ids_before[0] = first;
  for (size_t r = 0; r < pass.ranges; ++r) {
    ids_before[r + 1] += ids_before[r];
    vertices_before[r + 1] += vertices_before[r];
  }

  MeshIdLayout layout;
  parallel::AssignInParallel(layout.vertices, point_count, EntityId::None());
  layout.edges = parallel::MappedUnset<EntityId>(table.edges.size());
  layout.faces = parallel::MappedUnset<EntityId>(plans.size());
  layout.new_vertices = parallel::MappedUnset<EntityId>(vertices_before.back());
  layout.new_vertex_points = parallel::MappedUnset<uint32_t>(vertices_before.back());
  layout.elements = parallel::MappedUnset<EntityId>(table.edges.size() + plans.size());
  pool.Run(pass.ranges, [&](size_t r) {
    const auto [begin, end] = faces_of(r);
    uint64_t next = ids_before[r];
    size_t vertex = vertices_before[r];
    for (size_t f = begin; f < end; ++f) {
      if (StopRequested()) return;
      for (uint32_t e = table.first_edges[f]; e < table.first_edges[f + 1]; ++e) {
        const detail::MeshEdge& edge = table.edges[e];
        for (const uint32_t point : {edge.lo, edge.hi}) {
          if (first_edge_at[point] != e || !layout.vertices[point].IsNone()) continue;
          layout.vertices[point] = EntityId(next++);
          layout.new_vertex_points[vertex] = point;
          layout.new_vertices[vertex++] = layout.vertices[point];
        }
        // The elements before an edge are the edges before it and the faces before its first face.
        layout.edges[e] = EntityId(next);
        layout.elements[e + f] = EntityId(next++);
      }
      layout.faces[f] = EntityId(next);
      layout.elements[table.first_edges[f + 1] + f] = EntityId(next);
      next += 2 + plans[f].corners.size();
    }
  });
  if (StopRequested()) return std::nullopt;
  layout.end = ids_before.back();
  return layout;
}

// Every edge joins two points farther apart than the model's point tolerance, as the validator asks of an edge;
// false too when the run's stop cut the measuring short.
bool EdgesSpanTheTolerance(std::span<const cgmath::Point3<double>> points, const detail::MeshEdges& table) {
  std::atomic<bool> unmeasured = false;
  parallel::ParallelFor(table.edges.size(), [&](size_t begin, size_t end) {
    if (StopRequested()) unmeasured = true;
    for (size_t e = begin; e < end && !unmeasured.load(std::memory_order_relaxed); ++e) {
      const detail::MeshEdge& edge = table.edges[e];
      if (edge.lo == edge.hi || detail::SamePoint(points[edge.lo], points[edge.hi])) unmeasured = true;
    }
  });
  return !unmeasured;
}

// The hull of a large mesh made into a context without vertices, started while its records are placed.
std::optional<detail::EarlyHull> StartHull(uint64_t context, std::span<const cgmath::Point3<double>> points,
                                           const MeshIdLayout& layout) {
  const parallel::UnsetVector<uint32_t>& made = layout.new_vertex_points;
  if (made.size() < kHullBesideValidationVertices || StopRequested()) return std::nullopt;
  std::vector<cgmath::Point3<double>> positions;
  parallel::ReserveMapped(positions, made.size());
  positions.resize(made.size());
  parallel::ParallelFor(made.size(), [&](size_t begin, size_t end) {
    for (size_t v = begin; v < end; ++v) positions[v] = points[made[v]];
  });
  return detail::EarlyHull::Start(context, std::move(positions));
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
  detail::MarkStage("before adding the mesh");
  Impl& impl = Building();
  const std::optional<uint64_t> resolved = impl.ResolveContext(context);
  if (!resolved)
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "a mesh needs a drawing context of its builder"));
  if (auto checked = detail::CheckMeshInput(points, polygons, softening); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  detail::MarkStage("check mesh input");
  detail::ModelState& state = *impl.state;
  auto plans = detail::PlanMeshFaces(state, impl.state, points, polygons);
  if (!plans) return std::unexpected(std::move(plans.error()));
  detail::MarkStage("plan faces");
  auto found = detail::FindMeshEdges(points.size(), *plans, softening);
  if (!found) return std::unexpected(std::move(found.error()));
  detail::MarkStage("find edges");
  const detail::MeshEdges& table = *found;
  const bool edges_measured = EdgesSpanTheTolerance(points, table);
  detail::RecordStore& records = state.entities;
  const std::optional<MeshIdLayout> laid_out = LayOut(records.Count(), points.size(), *plans, table);
  if (!laid_out) return std::unexpected(StoppedError());
  detail::MarkStage("lay out ids");
  const MeshIdLayout& layout = *laid_out;
  const uint64_t c = *resolved;
  if (state.contexts[c].vertices.size() == 0) {
    if (std::optional<detail::EarlyHull> hull = StartHull(c, points, layout)) impl.early_hulls.push_back(*hull);
  }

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
  detail::MarkStage("place records");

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
  // An edge shorter than the tolerance is left to Build's validator, which refuses it.
  if (edges_measured) {
    impl.meshes_vouched = true;
  } else {
    impl.geometry_unvouched = true;
  }
  detail::MarkStage("list members");
  const uint64_t made = plans->size();
  if (made >= kFacesReleasedApart) {
    parallel::ReleaseLater(std::move(*plans));
    parallel::ReleaseLater(std::move(*found));
  }
  return made;
}

}  // namespace model
