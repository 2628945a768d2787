// Drawing the visible batches' edges, hidden ones dashed, clipped by their section planes.
#include <cstdint>
#include <optional>
#include <vector>

#include "detail/ViewDrawFacing.h"
#include "detail/ViewDrawPasses.h"
#include "detail/ViewDrawPlacements.h"
#include "gfx/Device.h"

namespace render::detail {

namespace {

constexpr float kHiddenEdgeWidth = 2.0f;
// A software rasteriser sets lines up on this thread and fills them on its workers only once they are handed over:
// after a draw of this many lines it is handed over, so that its workers fill it while this thread sets up the next.
constexpr int64_t kLinesHandedOverAfter = 8192;

void HandOverIfLarge(int64_t lines) {
  if (lines >= kLinesHandedOverAfter) gfx::Flush();
}

// The joined edge runs of visible runs whose meshes lie side by side in one buffer and that place alike: one draw.
struct EdgeRunDraw {
  const VisibleBatch* visible = nullptr;  // the first; the others place alike
  GpuEdgePoints runs;
};

class EdgeRunDrawer {
 public:
  explicit EdgeRunDrawer(const ViewDrawContext& context) : context_(context) {}
  EdgeRunDrawer(const EdgeRunDrawer&) = delete;
  EdgeRunDrawer& operator=(const EdgeRunDrawer&) = delete;
  ~EdgeRunDrawer() { Flush(); }

  void Add(const VisibleBatch& visible, const GpuEdgePoints& runs) {
    if (pending_ && pending_->runs.buffer.id == runs.buffer.id &&
        pending_->runs.first_segment + pending_->runs.segment_count == runs.first_segment &&
        pending_->runs.shared_color == runs.shared_color && PlacesAlike(context_.scene, *pending_->visible, visible)) {
      pending_->runs.segment_count += runs.segment_count;
      return;
    }
    Flush();
    pending_ = EdgeRunDraw{.visible = &visible, .runs = runs};
  }

  // Draws what was added so far.
  void Flush() {
    if (!pending_) return;
    const EdgeRunDraw draw = *std::exchange(pending_, std::nullopt);
    const UploadedScene& scene = context_.scene;
    const DrawBatch& batch = scene.draw_batches[draw.visible->batch];
    const PlacementBinding placements = PlacementBindingOf(scene, batch, draw.visible->first_placement);
    context_.state.lines.DrawInstancedEdges(
        draw.runs.buffer, draw.runs.segment_count, placements.buffer, placements.offset,
        static_cast<int>(draw.visible->placement_count), context_.frame, context_.view, draw.visible->context_fade,
        SectionPlanesOf(scene.instances[batch.representative]), draw.runs.shared_color, draw.runs.first_segment);
    HandOverIfLarge(int64_t{draw.runs.segment_count} * static_cast<int64_t>(draw.visible->placement_count));
  }

 private:
  const ViewDrawContext& context_;
  std::optional<EdgeRunDraw> pending_;
};

}  // namespace

void DrawEdges(const ViewDrawContext& context) {
  const UploadedScene& scene = context.scene;
  const LineRenderer& lines = context.state.lines;
  EdgeRunDrawer runs(context);
  for (const VisibleBatch& visible : context.visible) {
    const DrawBatch& batch = scene.draw_batches[visible.batch];
    const drawing::SceneInstance& representative = scene.instances[batch.representative];
    const GpuMesh& mesh = *context.state.gpu_meshes[batch.mesh_index];
    const std::vector<cgmath::Plane3<double>> section_planes = SectionPlanesOf(representative);
    if (const BakedChunk* baked = visible.baked) {
      runs.Flush();
      lines.DrawInstancedEdges(baked->edge_runs.Get(), baked->edge_run_count, baked->placement.Get(), 0, 1,
                               context.frame, context.view, visible.context_fade, section_planes,
                               mesh.edge_runs.shared_color);
      HandOverIfLarge(baked->edge_run_count);
      continue;
    }
    if (!representative.hidden && mesh.edge_runs.segment_count > 0) runs.Add(visible, mesh.edge_runs);
    if (!representative.hidden && !context.frame.hidden_geometry) continue;
    runs.Flush();
    for (uint64_t slot = visible.first_placement; slot < visible.first_placement + visible.placement_count; ++slot) {
      const uint64_t instance = scene.placement_order[slot];
      const Matrix4 model = ToFloatMatrix(EffectiveTransformOf(scene, context.effective, instance));
      if (scene.instances[instance].hidden) {
        lines.DrawEdgePoints(mesh.edges.buffer, mesh.edges.segment_count, context.frame, context.view, model,
                             kHiddenEdgeWidth, visible.context_fade, true, section_planes, mesh.edges.first_segment);
      }
      if (context.frame.hidden_geometry) {
        lines.DrawEdgeEnds(mesh.soft_edges.buffer, mesh.soft_edges.segment_count, context.frame, context.view, model,
                           kHiddenEdgeWidth, visible.context_fade, true, section_planes, mesh.soft_edges.first_segment);
      }
    }
  }
}

}  // namespace render::detail
