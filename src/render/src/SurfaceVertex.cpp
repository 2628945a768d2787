// Vertex layouts of the surface vertex for the surface and shadow programs.
#include "render/SurfaceVertex.h"

#include <cstddef>

namespace render {

namespace {

// Tells a pipeline where the shader inputs lie within a SurfaceVertex. Both layouts describe the
// same slot with the same stride, so one vertex buffer can serve the surface and the shadow
// programs.
void AddSurfaceAttribute(gfx::PipelineDesc& desc, int location, size_t offset, gfx::VertexFormat format) {
  desc.layout.attributes[location] = {kSurfaceVertexSlot, static_cast<int>(offset), format};
}

}  // namespace

void AddSurfaceVertexLayout(gfx::PipelineDesc& desc) {
  desc.layout.buffers[kSurfaceVertexSlot] = {kSurfaceVertexStride, gfx::VertexStep::kPerVertex};
  AddSurfaceAttribute(desc, 0, offsetof(SurfaceVertex, position), gfx::VertexFormat::kFloat3);
  AddSurfaceAttribute(desc, 1, offsetof(SurfaceVertex, normal), gfx::VertexFormat::kFloat3);
  AddSurfaceAttribute(desc, 2, offsetof(SurfaceVertex, color), gfx::VertexFormat::kFloat4);
  // An integer format hands the mask's bits to the shader unconverted.
  AddSurfaceAttribute(desc, 3, offsetof(SurfaceVertex, appearance_mask), gfx::VertexFormat::kUInt);
  AddSurfaceAttribute(desc, 4, offsetof(SurfaceVertex, uv), gfx::VertexFormat::kFloat3);
}

// The stride stays that of the whole vertex although two fields are read. Locations are numbered
// per program: uv is 1 here but 4 in the surface layout.
void AddShadowVertexLayout(gfx::PipelineDesc& desc) {
  desc.layout.buffers[kSurfaceVertexSlot] = {kSurfaceVertexStride, gfx::VertexStep::kPerVertex};
  AddSurfaceAttribute(desc, 0, offsetof(SurfaceVertex, position), gfx::VertexFormat::kFloat3);
  AddSurfaceAttribute(desc, 1, offsetof(SurfaceVertex, uv), gfx::VertexFormat::kFloat3);
}

}  // namespace render
