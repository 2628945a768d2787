// The graphics buffers of one render mesh, shared by the uploads that keep the mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "detail/GpuMaterial.h"
#include "drawing/scene/MeshResource.h"
#include "gfx/Handles.h"

namespace render::detail {

// Edge segments as "model-edge-points": two points per segment.
struct GpuEdgePoints {
  gfx::Buffer buffer;  // 0 when the list has fewer than two vertices
  int32_t segment_count = 0;
};

// Buffers are never changed after creation; the last reference destroys them.
struct GpuMesh {
  // Keeps the mesh, whose address the upload's reuse table keys on, alive.
  std::shared_ptr<const drawing::MeshResource> mesh;
  gfx::Buffer surface_vertices;  // 0 for a mesh without vertices
  gfx::Buffer indices;           // 0 for a mesh without vertices
  GpuEdgePoints edges;
  // The ordinary edges with their straight runs joined (see JoinEdgeRuns), for drawing them solid; the same buffer
  // as `edges` when nothing joins.
  GpuEdgePoints edge_runs;
  GpuEdgePoints soft_edges;
  // The mesh's ranges, a range whose surface image has transparent pixels drawn as translucent.
  std::vector<drawing::SurfaceRange> ranges;
  // Entry for entry with the mesh's materials.
  std::vector<GpuMaterial> materials;

  GpuMesh() = default;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  ~GpuMesh();
};

}  // namespace render::detail
