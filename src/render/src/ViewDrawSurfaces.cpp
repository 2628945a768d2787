// Classifying each visible surface range as opaque or transparent and ordering the draws.
#include "detail/ViewDrawSurfaces.h"

#include <algorithm>
#include <tuple>

#include "detail/RendererState.h"
#include "detail/ViewDrawFacing.h"
#include "detail/ViewDrawFrame.h"
#include "detail/ViewDrawMaterial.h"
#include "detail/ViewDrawPlacements.h"
#include "viewport/View.h"

namespace render::detail {

// Coverage is judged once, on the batch's representative instance, and the answer stands for all
// its placements. X-ray style makes every range transparent whatever its material, and a cutout
// map counts as transparent even when the range is not translucent.
bool IsRangeTransparent(const UploadedScene& scene, const GpuMesh& mesh, const DrawBatch& batch,
                        const drawing::SurfaceRange& range, const drawing::FrameSnapshot& frame) {
  if (frame.face_style == viewport::kFaceStyleXray) return true;
  const drawing::SceneInstance& representative = scene.instances[batch.representative];
  const RangeCoverage coverage =
      ClassifyRangeCoverage(mesh, range, representative.color, scene.instance_materials[batch.representative].get(),
                            IsPhysicallyBased(frame));
  return coverage.translucent || coverage.cutout_map != nullptr;
}

// Answers true only when every test passes, so any doubt means back faces may show. The mesh must
// be closed, uncut by section planes and opaque in all ranges, and its boxes must lie beyond the
// near plane, since a view starting inside a solid sees its back faces.
bool ShowsNoBackFaces(const UploadedScene& scene, const GpuMesh& mesh, const VisibleBatch& visible,
                      const drawing::FrameSnapshot& frame, const Matrix4& view_projection) {
  const DrawBatch& batch = scene.draw_batches[visible.batch];
  const drawing::SceneInstance& representative = scene.instances[batch.representative];
  if (!mesh.closed || batch.camera_facing || representative.hidden) return false;
  if (!ClipsNothing(ClipPlanesOf(representative, frame))) return false;
  // A hidden range leaves a hole, or shows through its pattern; a transparent one shows what lies behind it.
  if (std::ranges::any_of(mesh.ranges, [&](const drawing::SurfaceRange& range) {
        return range.hidden || IsRangeTransparent(scene, mesh, batch, range, frame);
      })) {
    return false;
  }
  // The chunk's bounds hold only visible boxes, which suffices because a mesh with a hidden range
  // has already returned false.
  if (visible.baked) return IsBoxBeyondNearPlane(view_projection, visible.baked->bounds);
  for (uint64_t slot = visible.first_placement; slot < visible.first_placement + visible.placement_count; ++slot) {
    const std::optional<cgmath::BBox3<double>>& box = scene.placement_bounds[scene.placement_order[slot]].all;
    // A placement without a box cannot be shown to clear the near plane, so it counts as a
    // failure.
    if (!box || !IsBoxBeyondNearPlane(view_projection, *box)) return false;
  }
  return true;
}

// An opaque range gets one entry per visible batch, a transparent one an entry per placement and
// side so that placements sort singly. A batch of 3 placements with one opaque and one transparent
// range yields 1 opaque and 6 transparent entries.
SurfaceEntries CollectSurfaceEntries(const UploadedScene& scene, std::span<const std::shared_ptr<GpuMesh>> gpu_meshes,
                                     std::span<const VisibleBatch> visible,
                                     const std::vector<cgmath::Affine3<double>>& effective,
                                     const drawing::FrameSnapshot& frame, const cgmath::Point3<double>& eye) {
  SurfaceEntries entries;
  for (size_t v = 0; v < visible.size(); ++v) {
    const DrawBatch& batch = scene.draw_batches[visible[v].batch];
    // Every visible batch must have a non-null mesh here.
    const GpuMesh& mesh = *gpu_meshes[batch.mesh_index];
    for (size_t r = 0; r < mesh.ranges.size(); ++r) {
      const drawing::SurfaceRange& range = mesh.ranges[r];
      if (range.hidden && !frame.hidden_geometry) continue;
      if (!IsRangeTransparent(scene, mesh, batch, range, frame)) {
        entries.opaque.push_back({.visible_batch = v, .range = r});
        continue;
      }
      const uint64_t end = visible[v].first_placement + visible[v].placement_count;
      for (uint64_t slot = visible[v].first_placement; slot < end; ++slot) {
        const cgmath::Affine3<double>& transform = EffectiveTransformOf(scene, effective, scene.placement_order[slot]);
        const double distance_squared = cgmath::LengthSquared(transform.TransformPoint(range.centre) - eye);
        // Both sides get the same distance, so pushing the back first, with the stable sort below,
        // keeps it drawn before the front.
        for (int side : {kBackSide, kFrontSide}) {
          entries.transparent.push_back({.visible_batch = v,
                                         .placement_slot = slot,
                                         .range = r,
                                         .side = side,
                                         .distance_squared = distance_squared});
        }
      }
    }
  }

  // Unmirrored batches come first, then lower mesh indices: (false, 5) precedes (true, 2).
  const auto opaque_key = [&](const OpaqueEntry& entry) {
    const DrawBatch& batch = scene.draw_batches[visible[entry.visible_batch].batch];
    return std::tuple(batch.mirrored, batch.mesh_index);
  };
  std::ranges::stable_sort(entries.opaque, {}, opaque_key);
  // Farthest first, so nearer surfaces blend over those behind; squared distances order the same
  // as distances.
  std::ranges::stable_sort(entries.transparent, std::ranges::greater{}, &TransparentEntry::distance_squared);
  return entries;
}

}  // namespace render::detail
