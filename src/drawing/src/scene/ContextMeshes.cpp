// One drawing context's meshes: whole for a small context, chunk by chunk for a large one, with clean chunks of
// the previous build kept as they are.
#include "scene/detail/ContextMeshes.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "drawing/scene/BuildMeshResource.h"
#include "drawing/scene/RenderScene.h"
#include "foundation/parallel/WorkerPool.h"
#include "model/ChangeReach.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/ModelChangeSet.h"
#include "model/Vertex.h"
#include "scene/detail/TriangulationRuns.h"

namespace drawing::detail {
namespace {

// A chunk's faces and edges: runs of the context's lists once those are ordered by chunk.
struct ChunkContents {
  std::span<const model::Face> faces;
  std::span<const model::Edge> edges;
};

// Following one dirty face's vertices to their edges costs about as much as reading this many edges' flags.
constexpr size_t kNeighbourWalkCostInEdges = 64;

uint64_t ChunkOfId(const model::Entity& entity) {
  return entity.GetId().GetValue() >> kChunkShift;
}

// Orders the handles by chunk, keeping their order within a chunk (the model lists them by id, so this rarely
// moves anything), and records each chunk's run in `member` of its entry.
template <typename Handle>
void SplitIntoChunks(std::vector<Handle>& handles, std::map<uint64_t, ChunkContents>& chunks,
                     std::span<const Handle> ChunkContents::*member) {
  if (!std::ranges::is_sorted(handles, {}, ChunkOfId)) std::ranges::stable_sort(handles, {}, ChunkOfId);
  const std::span<const Handle> all(handles);
  size_t begin = 0;
  while (begin < all.size()) {
    const uint64_t chunk = ChunkOfId(all[begin]);
    size_t end = begin + 1;
    while (end < all.size() && ChunkOfId(all[end]) == chunk) ++end;
    chunks[chunk].*member = all.subspan(begin, end - begin);
    begin = end;
  }
}

// Whether the earlier meshes are chunks that the change set lets be kept where it did not reach.
bool UpdatesEarlierChunks(const model::Model* model, const std::vector<ChunkMesh>* previous,
                          const model::ModelChangeSet* changes) {
  return model != nullptr && previous != nullptr && changes != nullptr && changes->GetChangedEntityIds() &&
         std::ranges::all_of(*previous, [](const ChunkMesh& mesh) { return mesh.chunk.has_value(); });
}

// The earlier whole mesh's triangulations, when the change set says which faces it reached.
const FaceTriangulations* KeptTriangulations(const model::Model* model, const std::vector<ChunkMesh>* previous,
                                             const model::ModelChangeSet* changes) {
  if (model == nullptr || previous == nullptr || changes == nullptr || previous->size() != 1) return nullptr;
  if (previous->front().chunk || !changes->GetChangedEntityIds()) return nullptr;
  return previous->front().mesh->face_triangulations.get();
}

// A small context's one mesh. Faces the change did not reach keep their earlier triangulations: an edit of one
// face beside a thousand others then triangulates a few.
std::expected<std::vector<ChunkMesh>, SceneError> BuildSingleMesh(const model::Model* model,
                                                                  const model::Entities& context,
                                                                  const std::vector<model::Face>& faces,
                                                                  const std::vector<model::Edge>& edges,
                                                                  const std::vector<ChunkMesh>* previous,
                                                                  const model::ModelChangeSet* changes) {
  SmoothNormals normals;
  // Without faces there is nothing to keep, and following a large change elsewhere would cost far more.
  const FaceTriangulations* kept = faces.empty() ? nullptr : KeptTriangulations(model, previous, changes);
  auto triangulations =
      kept == nullptr ? TriangulateFaces(faces, normals)
                      : TriangulateFacesKeeping(faces, *kept,
                                                model::ReachedByChange(*model, context, *changes->GetChangedEntityIds(),
                                                                       changes->GetCreatedEntityIds())
                                                    .faces,
                                                normals);
  if (!triangulations) return std::unexpected(std::move(triangulations.error()));
  normals.Compute();
  auto mesh = BuildMeshResource(faces, *triangulations, 0, normals, edges);
  if (!mesh) return std::unexpected(std::move(mesh.error()));
  mesh->face_triangulations =
      std::make_shared<const FaceTriangulations>(FaceTriangulations::Of(faces, std::move(*triangulations)));
  return std::vector<ChunkMesh>{{std::nullopt, std::make_shared<const MeshResource>(std::move(*mesh))}};
}

// Faces of clean chunks that share a smooth vertex with a dirty face join the normal computation, so that normals
// along chunk borders agree with the meshes kept.
void AddCleanNeighbours(std::span<const model::Face> dirty_faces, const std::set<uint64_t>& dirty_chunks,
                        SmoothNormals& normals) {
  std::unordered_set<uint64_t> seen_vertices;
  std::unordered_set<uint64_t> added_faces;
  for (const model::Face& face : dirty_faces) {
    for (const model::Loop& loop : face.GetLoops()) {
      for (const model::EdgeUse& use : loop.GetEdgeUses()) {
        const model::Vertex vertex = use.GetStart();
        if (!seen_vertices.insert(vertex.GetId().GetValue()).second) continue;
        const std::vector<model::Edge> edges = vertex.GetEdges();
        if (std::ranges::none_of(edges, [](const model::Edge& edge) { return edge.IsSmooth(); })) continue;
        for (const model::Edge& edge : edges) {
          for (const model::Face& neighbour : edge.GetFaces()) {
            if (dirty_chunks.contains(ChunkOfId(neighbour))) continue;
            if (!added_faces.insert(neighbour.GetId().GetValue()).second) continue;
            if (const auto normal = FaceRenderNormal(neighbour)) normals.AddFace(neighbour, *normal);
          }
        }
      }
    }
  }
}

// Whether clean neighbours may have to join the normal computation: without one smooth edge in the context no
// corner joins another. Looking costs a pass over the context's edges, worth it only once the dirty faces are so
// many that following their vertices costs more.
bool MaySmoothAcrossChunks(size_t dirty_faces, std::span<const model::Edge> edges) {
  if (dirty_faces * kNeighbourWalkCostInEdges < edges.size()) return true;
  return std::ranges::any_of(edges, [](const model::Edge& edge) { return edge.IsSmooth(); });
}

// A vertex of the chunk's first edge, or of its first face's outer loop, that the change touched: the chunk is
// among the changed ones, as an edge or face at a changed vertex is.
bool ChunkTouched(const ChunkContents& contents, std::span<const model::EntityId> changed_ids) {
  std::optional<model::Vertex> probe;
  if (!contents.edges.empty()) {
    probe = contents.edges.front().GetStart();
  } else if (!contents.faces.empty()) {
    const std::vector<model::Loop> loops = contents.faces.front().GetLoops();
    if (!loops.empty()) {
      const std::vector<model::EdgeUse> uses = loops.front().GetEdgeUses();
      if (!uses.empty()) probe = uses.front().GetStart();
    }
  }
  return probe && std::ranges::binary_search(changed_ids, probe->GetId());
}

// Whether every chunk with a previous mesh is touched, found without following the change around its vertices: a
// large move touches them all, and the full walk over its vertices would cost a good part of the rebuild.
bool EveryKeptChunkTouched(const std::map<uint64_t, ChunkContents>& chunks,
                           const std::map<uint64_t, std::shared_ptr<const MeshResource>>& previous_meshes,
                           std::span<const model::EntityId> changed_ids) {
  return std::ranges::all_of(chunks, [&](const auto& entry) {
    return !previous_meshes.contains(entry.first) || ChunkTouched(entry.second, changed_ids);
  });
}

// The triangulation runs, first and past the last, that hold faces [start, start + count).
std::pair<size_t, size_t> RunsOf(size_t start, size_t count) {
  constexpr size_t kFacesPerRun = TriangulationRuns::kFacesPerRun;
  if (count == 0) return {0, 0};
  return {start / kFacesPerRun, (start + count - 1) / kFacesPerRun + 1};
}

// The chunks' meshes in chunk order: the dirty ones assembled independently, reading the model, the finished
// normals and their own faces' triangulations, which start at their chunk's entry of `chunk_starts`; the others kept.
// Each run of triangulations is freed once the last chunk reading it is assembled, so that the runs do not all stay
// beside the meshes that copied them.
std::expected<std::vector<ChunkMesh>, SceneError> AssembleChunks(
    const std::map<uint64_t, ChunkContents>& chunks, const std::set<uint64_t>& dirty,
    const std::map<uint64_t, uint32_t>& chunk_starts, TriangulationRuns& triangulations, const SmoothNormals& normals,
    const std::map<uint64_t, std::shared_ptr<const MeshResource>>& previous_meshes) {
  const std::vector<uint64_t> dirty_order(dirty.begin(), dirty.end());
  std::vector<std::atomic<uint32_t>> readers(triangulations.runs.size());
  for (const uint64_t chunk : dirty_order) {
    const auto [first_run, end_run] = RunsOf(chunk_starts.at(chunk), chunks.at(chunk).faces.size());
    for (size_t run = first_run; run < end_run; ++run) readers[run].fetch_add(1, std::memory_order_relaxed);
  }
  std::vector<std::expected<MeshResource, SceneError>> built(dirty_order.size());
  parallel::WorkerPool::Shared().Run(dirty_order.size(), [&](size_t i) {
    const ChunkContents& contents = chunks.at(dirty_order[i]);
    const uint32_t start = chunk_starts.at(dirty_order[i]);
    const std::span<const FaceTriangles> slice = std::span(triangulations.faces).subspan(start, contents.faces.size());
    built[i] = BuildMeshResourceFromRuns(contents.faces, slice, start, normals, contents.edges);
    const auto [first_run, end_run] = RunsOf(start, contents.faces.size());
    for (size_t run = first_run; run < end_run; ++run) {
      if (readers[run].fetch_sub(1, std::memory_order_acq_rel) == 1) triangulations.runs[run] = {};
    }
  });
  std::vector<ChunkMesh> result;
  result.reserve(chunks.size());
  auto next_built = built.begin();
  for (const auto& [chunk, contents] : chunks) {
    if (!dirty.contains(chunk)) {
      result.push_back({chunk, previous_meshes.at(chunk)});
      continue;
    }
    std::expected<MeshResource, SceneError>& mesh = *next_built++;
    if (!mesh) return std::unexpected(std::move(mesh.error()));
    result.push_back({chunk, std::make_shared<const MeshResource>(std::move(*mesh))});
  }
  return result;
}

// A large context whose earlier meshes are chunks (UpdatesEarlierChunks): the chunks the change reached, and any new
// ones, are built again, the others kept.
std::expected<std::vector<ChunkMesh>, SceneError> BuildChunkedMeshes(
    const model::Model& model, const model::Entities& context, std::vector<model::Face> faces,
    std::vector<model::Edge> edges, const std::vector<ChunkMesh>& previous, const model::ModelChangeSet& changes) {
  // Spans into the context's own lists: a large context holds millions of handles, each with a counted model
  // reference, and most chunks are only looked at.
  std::map<uint64_t, ChunkContents> chunks;
  SplitIntoChunks(faces, chunks, &ChunkContents::faces);
  SplitIntoChunks(edges, chunks, &ChunkContents::edges);

  std::map<uint64_t, std::shared_ptr<const MeshResource>> previous_meshes;
  for (const ChunkMesh& mesh : previous) previous_meshes.emplace(*mesh.chunk, mesh.mesh);
  const std::span<const model::EntityId> changed_ids = *changes.GetChangedEntityIds();
  std::set<uint64_t> dirty;
  std::set<uint64_t> all_chunks;
  for (const auto& [chunk, contents] : chunks) all_chunks.insert(all_chunks.end(), chunk);
  if (EveryKeptChunkTouched(chunks, previous_meshes, changed_ids)) {
    dirty = all_chunks;
  } else {
    const std::set<uint64_t> changed =
        ChangedChunks(model, context, changed_ids, changes.GetCreatedEntityIds(), all_chunks);
    for (const auto& [chunk, contents] : chunks) {
      if (changed.contains(chunk) || !previous_meshes.contains(chunk)) dirty.insert(chunk);
    }
  }

  // All dirty faces are triangulated together and share one normal computation, so that normals agree across
  // the borders between dirty chunks.
  // With every chunk dirty they are the context's faces as ordered by chunk, taken as they are: a million handles
  // copied cost as much again in counted model references.
  const bool all_dirty = dirty.size() == chunks.size();
  std::vector<model::Face> dirty_copy;
  std::map<uint64_t, uint32_t> chunk_starts;
  uint32_t dirty_count = 0;
  for (const uint64_t chunk : dirty) {
    chunk_starts[chunk] = dirty_count;
    const std::span<const model::Face> chunk_faces = chunks.at(chunk).faces;
    dirty_count += static_cast<uint32_t>(chunk_faces.size());
    if (!all_dirty) dirty_copy.insert(dirty_copy.end(), chunk_faces.begin(), chunk_faces.end());
  }
  const std::span<const model::Face> dirty_faces = all_dirty ? std::span<const model::Face>(faces) : dirty_copy;
  SmoothNormals normals;
  auto triangulations = TriangulateFacesInRuns(dirty_faces, normals);
  if (!triangulations) return std::unexpected(std::move(triangulations.error()));
  if (!all_dirty && MaySmoothAcrossChunks(dirty_faces.size(), edges)) {
    AddCleanNeighbours(dirty_faces, dirty, normals);
  }
  normals.Compute();

  return AssembleChunks(chunks, dirty, chunk_starts, *triangulations, normals, previous_meshes);
}

// Every chunk of a context without earlier meshes is new: its faces triangulate and their normals are computed while
// the edges, which only the assembly reads, are listed and split into the chunks beside them.
std::expected<std::vector<ChunkMesh>, SceneError> BuildNewChunkedMeshes(const model::Entities& context,
                                                                        std::vector<model::Face> faces) {
  std::map<uint64_t, ChunkContents> chunks;
  SplitIntoChunks(faces, chunks, &ChunkContents::faces);
  std::vector<model::Edge> edges;
  SmoothNormals normals;
  std::optional<std::expected<TriangulationRuns, SceneError>> triangulations;
  parallel::WorkerPool::Shared().Run(2, [&](size_t task) {
    if (task == 1) {
      edges = context.GetEdges();
      SplitIntoChunks(edges, chunks, &ChunkContents::edges);
      return;
    }
    triangulations = TriangulateFacesInRuns(faces, normals);
    if (*triangulations) normals.Compute();
  });
  if (!*triangulations) return std::unexpected(std::move(triangulations->error()));
  std::set<uint64_t> all_chunks;
  std::map<uint64_t, uint32_t> chunk_starts;
  uint32_t face_count = 0;
  for (const auto& [chunk, contents] : chunks) {
    all_chunks.insert(all_chunks.end(), chunk);
    chunk_starts[chunk] = face_count;
    face_count += static_cast<uint32_t>(contents.faces.size());
  }
  return AssembleChunks(chunks, all_chunks, chunk_starts, **triangulations, normals, {});
}

}  // namespace

std::expected<std::vector<ChunkMesh>, SceneError> BuildContextMeshes(const model::Model* model,
                                                                     const model::Entities& context,
                                                                     const std::vector<ChunkMesh>* previous,
                                                                     const model::ModelChangeSet* changes) {
  std::vector<model::Face> faces = context.GetFaces();
  // A small context is one mesh, built again whole; only its triangulations are kept where the change did not reach.
  if (faces.size() <= kSingleMeshFaceLimit) {
    return BuildSingleMesh(model, context, faces, context.GetEdges(), previous, changes);
  }
  if (!UpdatesEarlierChunks(model, previous, changes)) return BuildNewChunkedMeshes(context, std::move(faces));
  return BuildChunkedMeshes(*model, context, std::move(faces), context.GetEdges(), *previous, *changes);
}

}  // namespace drawing::detail
