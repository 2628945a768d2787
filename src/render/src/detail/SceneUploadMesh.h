// The GPU mesh of one render mesh: its buffers, its material records and the ranges as they are drawn.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "detail/GpuImage.h"
#include "detail/GpuMaterial.h"
#include "detail/GpuMesh.h"
#include "detail/SceneUploadBuffers.h"
#include "drawing/scene/MeshResource.h"
#include "drawing/scene/SceneError.h"
#include "render/LineRenderer.h"

namespace render::detail {

// A copy of the ranges in which a range whose material's surface image has a view and transparent pixels is
// translucent; ranges without a material record in `materials` keep their kind.
[[nodiscard]] std::vector<drawing::SurfaceRange> DrawnRanges(std::span<const drawing::SurfaceRange> ranges,
                                                             std::span<const GpuMaterial> materials);

// Builds the GPU mesh of `mesh`, its images taken from the two caches. Fails with code 2 when a buffer the mesh
// needs is missing or not valid; the buffers made so far are destroyed then, while new cache entries stay.
// `records`, when given, are MakeMeshUploadRecords of the mesh, made beforehand.
[[nodiscard]] std::expected<std::shared_ptr<GpuMesh>, drawing::SceneError> UploadGpuMesh(
    std::shared_ptr<const drawing::MeshResource> mesh, GpuImageCache& map_images, GpuImageCache& colour_images,
    std::optional<MeshUploadRecords> records = std::nullopt);

// The GPU meshes of `meshes`, entry for entry, sharing one set of buffers in which each mesh's records follow the
// previous mesh's. `records` are MakeMeshUploadRecords of the meshes, entry for entry. Fails as UploadGpuMesh does.
[[nodiscard]] std::expected<std::vector<std::shared_ptr<GpuMesh>>, drawing::SceneError> UploadGpuMeshes(
    std::span<const std::shared_ptr<const drawing::MeshResource>> meshes, GpuImageCache& map_images,
    GpuImageCache& colour_images, std::vector<MeshUploadRecords> records);

}  // namespace render::detail
