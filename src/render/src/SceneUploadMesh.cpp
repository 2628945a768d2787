// Uploading render meshes: their buffers, shared by meshes uploaded together, material records and drawn ranges.
#include "detail/SceneUploadMesh.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "detail/SceneUploadBuffers.h"
#include "gfx/Device.h"

namespace render::detail {

namespace {

// Where one mesh's surface records start in the shared buffers.
struct SurfaceOffsets {
  uint32_t vertex = 0;
  uint32_t index = 0;
};

// Where one mesh's edge segments start in the shared buffers.
struct EdgeOffsets {
  int32_t edge = 0;
  int32_t edge_run = 0;
  int32_t soft_edge = 0;
};

// Joined runs that differ from the edges. Without any among meshes uploaded together the edges are drawn as they are;
// with some, every mesh's runs go into a buffer of their own, the edges of meshes where nothing joined copied there,
// so that the runs of meshes side by side follow each other and draw in one call.
bool HasOwnRuns(const MeshUploadRecords& records) {
  return !records.edge_runs.empty() && records.edge_runs.size() != records.edges.size();
}

// What a mesh puts into the buffer of runs when the meshes uploaded with it keep their runs apart.
const std::vector<EdgePoint>& RunsOf(const MeshUploadRecords& records) {
  return HasOwnRuns(records) ? records.edge_runs : records.edges;
}

template <typename Point>
int32_t SegmentsOf(std::span<const Point> points) {
  return points.size() < 2 ? 0 : static_cast<int32_t>(points.size() / 2);
}

// Where the next mesh's segments start, after those of `mesh` and its `records` placed at `offsets`.
EdgeOffsets Following(EdgeOffsets offsets, const drawing::MeshResource& mesh, const MeshUploadRecords& records,
                      bool runs_apart) {
  offsets.edge += SegmentsOf<EdgePoint>(records.edges);
  if (runs_apart) offsets.edge_run += SegmentsOf<EdgePoint>(RunsOf(records));
  offsets.soft_edge += SegmentsOf<drawing::EdgeEnd>(mesh.soft_edge_vertices);
  return offsets;
}

// The records of several meshes one after another, as pieces of the shared buffers, each mesh's indices moved on by
// the vertices before it. A single mesh keeps its own indices without a copy.
struct SharedRecords {
  std::vector<std::span<const std::byte>> surface;
  std::vector<uint32_t> joined_indices;
  std::span<const uint32_t> indices;
  std::vector<std::span<const std::byte>> edges;
  std::vector<std::span<const std::byte>> edge_runs;
  std::vector<std::span<const std::byte>> soft_edges;
  std::vector<SurfaceOffsets> offsets;  // entry for entry with the meshes
};

// Adds the segments of `points`; a lone point draws nothing and takes no place.
template <typename Point>
void AddSegments(std::vector<std::span<const std::byte>>& pieces, std::span<const Point> points) {
  if (const int32_t segments = SegmentsOf(points); segments > 0) {
    pieces.push_back(std::as_bytes(points.first(2 * static_cast<size_t>(segments))));
  }
}

SharedRecords JoinRecords(std::span<const std::shared_ptr<const drawing::MeshResource>> meshes,
                          std::span<const MeshUploadRecords> records, bool runs_apart) {
  SharedRecords shared;
  shared.offsets.resize(meshes.size());
  SurfaceOffsets total;
  for (size_t k = 0; k < meshes.size(); ++k) {
    shared.offsets[k] = total;
    total.vertex += static_cast<uint32_t>(records[k].surface.size());
    total.index += static_cast<uint32_t>(meshes[k]->indices.size());
  }
  if (meshes.size() == 1) {
    shared.indices = meshes[0]->indices;
  } else {
    shared.joined_indices.reserve(total.index);
    for (size_t k = 0; k < meshes.size(); ++k) {
      const uint32_t base = shared.offsets[k].vertex;
      for (const uint32_t index : meshes[k]->indices) shared.joined_indices.push_back(index + base);
    }
    shared.indices = shared.joined_indices;
  }
  for (size_t k = 0; k < meshes.size(); ++k) {
    const MeshUploadRecords& mesh_records = records[k];
    if (!mesh_records.surface.empty()) shared.surface.push_back(std::as_bytes(std::span(mesh_records.surface)));
    AddSegments<EdgePoint>(shared.edges, mesh_records.edges);
    if (runs_apart) AddSegments<EdgePoint>(shared.edge_runs, RunsOf(mesh_records));
    AddSegments<drawing::EdgeEnd>(shared.soft_edges, meshes[k]->soft_edge_vertices);
  }
  return shared;
}

// False when the device refuses the buffer; no data makes none.
bool UploadShared(OwnedBuffer& owned, gfx::BufferUsage usage, std::span<const std::span<const std::byte>> pieces,
                  const char* label) {
  if (std::ranges::all_of(pieces, [](std::span<const std::byte> piece) { return piece.empty(); })) return true;
  owned.Reset(gfx::MakeBuffer({.usage = usage, .pieces = pieces, .label = label}));
  return gfx::IsUsable(owned.Get());
}

// The segments of `points` placed from `first_segment` on; the buffer is set once it exists.
GpuEdgePoints EdgesIn(int32_t first_segment, std::span<const EdgePoint> points) {
  const int32_t segments = SegmentsOf(points);
  if (segments == 0) return {};
  return {.segment_count = segments, .shared_color = SharedColorOf(points), .first_segment = first_segment};
}

// The same for edge ends, which carry no colour.
GpuEdgePoints EdgesIn(int32_t first_segment, std::span<const drawing::EdgeEnd> ends) {
  const int32_t segments = SegmentsOf(ends);
  if (segments == 0) return {};
  return {.segment_count = segments, .first_segment = first_segment};
}

}  // namespace

std::vector<drawing::SurfaceRange> DrawnRanges(std::span<const drawing::SurfaceRange> ranges,
                                               std::span<const GpuMaterial> materials) {
  std::vector<drawing::SurfaceRange> result(ranges.begin(), ranges.end());
  for (drawing::SurfaceRange& range : result) {
    if (range.material_index < 0 || static_cast<size_t>(range.material_index) >= materials.size()) continue;
    const std::shared_ptr<GpuImage>& image = materials[static_cast<size_t>(range.material_index)].surface_image;
    if (image && image->view.id != 0 && image->has_transparent_pixels) range.kind = drawing::kSurfaceTranslucent;
  }
  return result;
}

std::expected<std::shared_ptr<GpuMesh>, drawing::SceneError> UploadGpuMesh(
    std::shared_ptr<const drawing::MeshResource> mesh, GpuImageCache& map_images, GpuImageCache& colour_images,
    std::optional<MeshUploadRecords> records) {
  std::vector<MeshUploadRecords> one;
  one.push_back(records ? std::move(*records) : MakeMeshUploadRecords(*mesh));
  auto made = UploadGpuMeshes(std::span(&mesh, 1), map_images, colour_images, std::move(one));
  if (!made) return std::unexpected(std::move(made.error()));
  return std::move(made->front());
}

std::expected<std::vector<std::shared_ptr<GpuMesh>>, drawing::SceneError> UploadGpuMeshes(
    std::span<const std::shared_ptr<const drawing::MeshResource>> meshes, GpuImageCache& map_images,
    GpuImageCache& colour_images, std::vector<MeshUploadRecords> records) {
  // Each mesh's edges as they lie in the shared buffers.
  struct MeshEdges {
    GpuEdgePoints edges;
    std::optional<GpuEdgePoints> own_runs;  // in the buffer of runs; none when the runs are the edges
    GpuEdgePoints soft_edges;
  };
  std::vector<MeshEdges> mesh_edges;
  mesh_edges.reserve(meshes.size());
  const bool runs_apart = std::ranges::any_of(records, HasOwnRuns);
  EdgeOffsets next;
  for (size_t k = 0; k < meshes.size(); ++k) {
    const MeshUploadRecords& mesh_records = records[k];
    MeshEdges& placed = mesh_edges.emplace_back();
    placed.edges = EdgesIn(next.edge, mesh_records.edges);
    if (runs_apart) placed.own_runs = EdgesIn(next.edge_run, RunsOf(mesh_records));
    placed.soft_edges = EdgesIn(next.soft_edge, meshes[k]->soft_edge_vertices);
    next = Following(next, *meshes[k], mesh_records, runs_apart);
  }

  const SharedRecords shared = JoinRecords(meshes, records, runs_apart);
  auto buffers = std::make_shared<SharedMeshBuffers>();
  buffers->mesh_count = meshes.size();
  const std::span<const std::byte> indices[] = {std::as_bytes(shared.indices)};
  const bool usable =
      UploadShared(buffers->surface_vertices, gfx::BufferUsage::kVertex, shared.surface, "model-surface-vertices") &&
      UploadShared(buffers->indices, gfx::BufferUsage::kIndex, indices, "model-surface-indices") &&
      UploadShared(buffers->edges, gfx::BufferUsage::kVertex, shared.edges, "model-edge-points") &&
      UploadShared(buffers->edge_runs, gfx::BufferUsage::kVertex, shared.edge_runs, "model-edge-runs") &&
      UploadShared(buffers->soft_edges, gfx::BufferUsage::kVertex, shared.soft_edges, "model-edge-ends");
  if (!usable) {
    // Dropping the only reference destroys the buffers made above.
    return std::unexpected(drawing::SceneError{drawing::SceneError::kRenderer, "failed to upload a model mesh"});
  }

  const auto in_buffer = [](GpuEdgePoints edges, const OwnedBuffer& buffer) {
    if (edges.segment_count > 0) edges.buffer = buffer.Get();
    return edges;
  };
  std::vector<std::shared_ptr<GpuMesh>> result;
  result.reserve(meshes.size());
  for (size_t k = 0; k < meshes.size(); ++k) {
    auto gpu_mesh = std::make_shared<GpuMesh>();
    const drawing::MeshResource& mesh = *meshes[k];
    gpu_mesh->materials.reserve(mesh.materials.size());
    for (const drawing::SurfaceMaterial& material : mesh.materials) {
      gpu_mesh->materials.push_back(MakeGpuMaterial(material, map_images, colour_images));
    }
    gpu_mesh->ranges = DrawnRanges(mesh.ranges, gpu_mesh->materials);
    for (drawing::SurfaceRange& range : gpu_mesh->ranges) range.first_index += shared.offsets[k].index;
    if (!mesh.vertices.empty()) {
      gpu_mesh->surface_vertices = buffers->surface_vertices.Get();
      gpu_mesh->indices = buffers->indices.Get();
    }
    gpu_mesh->edges = in_buffer(mesh_edges[k].edges, buffers->edges);
    gpu_mesh->edge_runs =
        mesh_edges[k].own_runs ? in_buffer(*mesh_edges[k].own_runs, buffers->edge_runs) : gpu_mesh->edges;
    gpu_mesh->soft_edges = in_buffer(mesh_edges[k].soft_edges, buffers->soft_edges);
    gpu_mesh->own_bounds = records[k].own_bounds;
    gpu_mesh->closed = records[k].closed;
    gpu_mesh->mesh = meshes[k];
    gpu_mesh->buffers = buffers;
    result.push_back(std::move(gpu_mesh));
  }
  return result;
}

}  // namespace render::detail
