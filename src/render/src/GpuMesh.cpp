// Destroying a render mesh's own graphics buffers when the last upload that keeps them lets go.
#include "detail/GpuMesh.h"

#include "gfx/Device.h"

namespace render::detail {

GpuMesh::~GpuMesh() {
  if (buffers) return;  // they go with the last mesh that shares them
  // Destroy ignores 0 and ids of a device that is gone.
  gfx::Destroy(surface_vertices);
  gfx::Destroy(indices);
  if (edge_runs.buffer.id != edges.buffer.id) gfx::Destroy(edge_runs.buffer);
  gfx::Destroy(edges.buffer);
  gfx::Destroy(soft_edges.buffer);
}

}  // namespace render::detail
