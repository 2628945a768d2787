// Uploading one render mesh: its buffers, material records and drawn ranges.
#include "detail/SceneUploadMesh.h"

#include <cstdint>
#include <span>
#include <utility>

#include "detail/SceneUploadBuffers.h"
#include "gfx/Device.h"

namespace render::detail {

namespace {

bool UploadMeshEdgesUsable(const GpuEdgePoints& edges) {
  return edges.segment_count < 1 || gfx::IsUsable(edges.buffer);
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
  if (!records) records = MakeMeshUploadRecords(*mesh);
  auto gpu_mesh = std::make_shared<GpuMesh>();
  gpu_mesh->materials.reserve(mesh->materials.size());
  for (const drawing::SurfaceMaterial& material : mesh->materials) {
    gpu_mesh->materials.push_back(MakeGpuMaterial(material, map_images, colour_images));
  }
  gpu_mesh->ranges = DrawnRanges(mesh->ranges, gpu_mesh->materials);

  const bool has_surface = !mesh->vertices.empty();
  if (has_surface) {
    gpu_mesh->surface_vertices = gfx::MakeBuffer({.usage = gfx::BufferUsage::kVertex,
                                                  .data = std::as_bytes(std::span(records->surface)),
                                                  .label = "model-surface-vertices"});
    gpu_mesh->indices = gfx::MakeBuffer({.usage = gfx::BufferUsage::kIndex,
                                         .data = std::as_bytes(std::span(mesh->indices)),
                                         .label = "model-surface-indices"});
  }
  gpu_mesh->edges = UploadEdgePoints(std::span<const EdgePoint>(records->edges));
  gpu_mesh->edge_runs = UploadEdgeRuns(records->edge_runs, gpu_mesh->edges);
  gpu_mesh->soft_edges = UploadEdgePoints(std::span<const EdgePoint>(records->soft_edges));
  gpu_mesh->own_bounds = records->own_bounds;
  gpu_mesh->closed = records->closed;
  gpu_mesh->mesh = std::move(mesh);

  const bool surface_usable =
      !has_surface || (gfx::IsUsable(gpu_mesh->surface_vertices) && gfx::IsUsable(gpu_mesh->indices));
  if (!surface_usable || !UploadMeshEdgesUsable(gpu_mesh->edges) || !UploadMeshEdgesUsable(gpu_mesh->edge_runs) ||
      !UploadMeshEdgesUsable(gpu_mesh->soft_edges)) {
    // Dropping the only reference destroys the buffers made above.
    return std::unexpected(drawing::SceneError{drawing::SceneError::kRenderer, "failed to upload a model mesh"});
  }
  return gpu_mesh;
}

}  // namespace render::detail
