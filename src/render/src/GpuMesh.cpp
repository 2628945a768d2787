// Destroying a render mesh's graphics buffers when the last upload that keeps them lets go.
#include "detail/GpuMesh.h"

#include "gfx/Device.h"

namespace render::detail {

GpuMesh::~GpuMesh() {
  // Destroy ignores 0 and ids of a device that is gone.
  gfx::Destroy(surface_vertices);
  gfx::Destroy(indices);
  if (edge_runs.buffer.id != edges.buffer.id) gfx::Destroy(edge_runs.buffer);
  gfx::Destroy(edges.buffer);
  gfx::Destroy(soft_edges.buffer);
}

}  // namespace render::detail
