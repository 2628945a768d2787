// Drawing the visible batches' edges, hidden ones dashed, clipped by their section planes.
#include <vector>

#include "detail/ViewDrawFacing.h"
#include "detail/ViewDrawPasses.h"
#include "detail/ViewDrawPlacements.h"

namespace render::detail {

namespace {

constexpr float kHiddenEdgeWidth = 2.0f;

}  // namespace

void DrawEdges(const ViewDrawContext& context) {
  const UploadedScene& scene = context.scene;
  const LineRenderer& lines = context.state.lines;
  for (const VisibleBatch& visible : context.visible) {
    const DrawBatch& batch = scene.draw_batches[visible.batch];
    const drawing::SceneInstance& representative = scene.instances[batch.representative];
    const GpuMesh& mesh = *context.state.gpu_meshes[batch.mesh_index];
    const std::vector<cgmath::Plane3<double>> section_planes = SectionPlanesOf(representative);
    if (const BakedChunk* baked = visible.baked) {
      lines.DrawInstancedEdges(baked->edge_runs.Get(), baked->edge_run_count, baked->placement.Get(), 0, 1,
                               context.frame, context.view, visible.context_fade, section_planes,
                               mesh.edge_runs.shared_color);
      continue;
    }
    if (!representative.hidden && mesh.edge_runs.segment_count > 0) {
      const PlacementBinding placements = PlacementBindingOf(scene, batch, visible.first_placement);
      lines.DrawInstancedEdges(mesh.edge_runs.buffer, mesh.edge_runs.segment_count, placements.buffer,
                               placements.offset, static_cast<int>(visible.placement_count), context.frame,
                               context.view, visible.context_fade, section_planes, mesh.edge_runs.shared_color);
    }
    if (!representative.hidden && !context.frame.hidden_geometry) continue;
    for (uint64_t slot = visible.first_placement; slot < visible.first_placement + visible.placement_count; ++slot) {
      const uint64_t instance = scene.placement_order[slot];
      const Matrix4 model = ToFloatMatrix(EffectiveTransformOf(scene, context.effective, instance));
      if (scene.instances[instance].hidden) {
        lines.DrawEdgePoints(mesh.edges.buffer, mesh.edges.segment_count, context.frame, context.view, model,
                             kHiddenEdgeWidth, visible.context_fade, true, section_planes);
      }
      if (context.frame.hidden_geometry) {
        lines.DrawEdgePoints(mesh.soft_edges.buffer, mesh.soft_edges.segment_count, context.frame, context.view, model,
                             kHiddenEdgeWidth, visible.context_fade, true, section_planes);
      }
    }
  }
}

}  // namespace render::detail
