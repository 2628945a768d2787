// The graphics buffers of one render mesh, shared by the uploads that keep the mesh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "detail/GpuMaterial.h"
#include "detail/OwnedBuffer.h"
#include "drawing/scene/MeshResource.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "gfx/Handles.h"

namespace render::detail {

// Edge segments as "model-edge-points" (or "model-edge-ends", edge ends without colour): two per segment, from
// `first_segment` of the buffer on.
struct GpuEdgePoints {
  gfx::Buffer buffer;  // 0 when the list has fewer than two vertices
  int32_t segment_count = 0;
  std::optional<std::array<float, 4>> shared_color;  // set when every point has this colour
  int32_t first_segment = 0;
};

// World boxes of one placement, or a mesh's own boxes; unset when there is no such geometry.
struct PlacementBounds {
  std::optional<cgmath::BBox3<double>> visible;  // ranges that are not hidden, and the ordinary edges
  std::optional<cgmath::BBox3<double>> all;      // every range and both edge lists
  friend bool operator==(const PlacementBounds&, const PlacementBounds&) = default;
};

// The boxes of `mesh` under `transform`, from every vertex it draws.
[[nodiscard]] PlacementBounds MeshBounds(const drawing::MeshResource& mesh, const cgmath::Affine3<double>& transform);

// The buffers of meshes uploaded side by side, each mesh's records following the one before's: a software rasteriser
// pays for every buffer it fills and every draw it sets up, and meshes that share buffers draw in one call where
// their ranges meet.
struct SharedMeshBuffers {
  size_t mesh_count = 0;  // the meshes uploaded into them
  OwnedBuffer surface_vertices;
  OwnedBuffer indices;
  OwnedBuffer edges;
  OwnedBuffer edge_runs;
  OwnedBuffer soft_edges;
};

// Buffers are never changed after creation; the last reference destroys them, or the last GPU mesh that shares them.
struct GpuMesh {
  // Keeps the mesh, whose address the upload's reuse table keys on, alive.
  std::shared_ptr<const drawing::MeshResource> mesh;
  // The ids below name these when set, and are the mesh's own otherwise. The indices count from the first vertex of
  // the vertex buffer and the ranges from the first index of the index buffer.
  std::shared_ptr<const SharedMeshBuffers> buffers;
  gfx::Buffer surface_vertices;  // 0 for a mesh without vertices
  gfx::Buffer indices;           // 0 for a mesh without vertices
  GpuEdgePoints edges;
  // The ordinary edges with their straight runs joined (see JoinEdgeRuns), for drawing them solid; the same buffer
  // as `edges` when nothing joins.
  GpuEdgePoints edge_runs;
  GpuEdgePoints soft_edges;  // the mesh's soft and hidden edges, as their ends: they draw black
  // The mesh's ranges, a range whose surface image has transparent pixels drawn as translucent.
  std::vector<drawing::SurfaceRange> ranges;
  // Entry for entry with the mesh's materials.
  std::vector<GpuMaterial> materials;
  // In the mesh's own coordinates, where the upload measured them: a placement that only moves the mesh moves these.
  std::optional<PlacementBounds> own_bounds;
  // Its triangles close around solids, every face outward (see IsClosedOutwardSurface).
  bool closed = false;

  GpuMesh() = default;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  ~GpuMesh();
};

}  // namespace render::detail
