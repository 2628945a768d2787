// Culling placements against the view frustum and gathering the visible ones into instanced runs.
#include "detail/ViewDrawCulling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "detail/ViewDrawPath.h"
#include "detail/ViewDrawSurfaces.h"

namespace render::detail {

namespace {

using CullingPlane = std::array<double, 4>;

// The clip-space half spaces -w <= x, y, z <= w as world planes, from the matrix's rows.
std::array<CullingPlane, 6> CullingPlanes(const Matrix4& m) {
  const auto row = [&m](int r) { return CullingPlane{m[0 + r], m[4 + r], m[8 + r], m[12 + r]}; };
  const CullingPlane w = row(3);
  std::array<CullingPlane, 6> planes{};
  for (int axis = 0; axis < 3; ++axis) {
    const CullingPlane r = row(axis);
    for (int k = 0; k < 4; ++k) {
      planes[2 * axis][k] = w[k] + r[k];
      planes[2 * axis + 1][k] = w[k] - r[k];
    }
  }
  return planes;
}

// The device places vertices and computes their clip coordinates in single precision: placing a vertex and the two
// dot products a plane compares add up to some seven roundings of 2^-24 of the plane's terms. This allows sixteen.
// The terms grow with the distance from the origin; a tolerance much looser than the rounding took boxes tens of
// centimetres clear of the near plane at the edge of the range for boxes it cuts, and drew their back faces too.
constexpr double kClipRounding = 8 * std::numeric_limits<float>::epsilon();

// Whether the whole box lies below the plane: its value at the corner where it is greatest stays under zero by more
// than the device's rounding of its terms.
bool IsBoxBelowPlane(const CullingPlane& plane, const cgmath::BBox3<double>& box) {
  const double x = plane[0] >= 0 ? box.max.x : box.min.x;
  const double y = plane[1] >= 0 ? box.max.y : box.min.y;
  const double z = plane[2] >= 0 ? box.max.z : box.min.z;
  const double ax = plane[0] * x;
  const double by = plane[1] * y;
  const double cz = plane[2] * z;
  const double d = plane[3];
  return ax + by + cz + d < -kClipRounding * (std::abs(ax) + std::abs(by) + std::abs(cz) + std::abs(d));
}

bool IsBoxOutsidePlanes(const std::array<CullingPlane, 6>& planes, const cgmath::BBox3<double>& box) {
  return std::ranges::any_of(planes, [&](const CullingPlane& plane) { return IsBoxBelowPlane(plane, box); });
}

}  // namespace

bool IsBoxOutsideView(const Matrix4& view_projection, const cgmath::BBox3<double>& box) {
  return IsBoxOutsidePlanes(CullingPlanes(view_projection), box);
}

bool IsBoxBeyondNearPlane(const Matrix4& view_projection, const cgmath::BBox3<double>& box) {
  // The near plane is where clip z reaches w, in either clip depth range. The box lies wholly beyond it when it lies
  // wholly below the plane turned towards the eye; the tolerance counts a box touching the plane as crossing it.
  CullingPlane towards_eye = CullingPlanes(view_projection)[5];
  for (double& term : towards_eye) term = -term;
  return IsBoxBelowPlane(towards_eye, box);
}

bool DrawsBaked(const UploadedScene& scene, size_t batch, const drawing::FrameSnapshot& frame,
                std::span<const uint64_t> active_path) {
  if (batch >= scene.baked.size() || scene.baked[batch].empty()) return false;
  if (!active_path.empty() || frame.hidden_geometry) return false;
  const GpuMesh& mesh = *scene.baked[batch].front()->source;
  return std::ranges::none_of(mesh.ranges, [&](const drawing::SurfaceRange& range) {
    return IsRangeTransparent(scene, mesh, scene.draw_batches[batch], range, frame);
  });
}

std::vector<VisibleBatch> CollectVisibleBatches(const UploadedScene& scene, const drawing::FrameSnapshot& frame,
                                                const Matrix4& view_projection) {
  const std::vector<uint64_t> active_path = ActivePathIds(frame);
  const std::array<CullingPlane, 6> planes = CullingPlanes(view_projection);
  std::vector<VisibleBatch> visible;
  for (size_t index = 0; index < scene.draw_batches.size(); ++index) {
    const DrawBatch& batch = scene.draw_batches[index];
    if (scene.instances[batch.representative].hidden && !frame.hidden_objects) continue;
    if (batch.camera_facing && scene.facing_placement_buffer.IsNone()) continue;
    if (DrawsBaked(scene, index, frame, active_path)) {
      for (const std::shared_ptr<const BakedChunk>& chunk : scene.baked[index]) {
        if (IsBoxOutsidePlanes(planes, chunk->bounds)) continue;
        visible.push_back({.batch = index, .placement_count = 1, .baked = chunk.get()});
      }
      continue;
    }
    for (uint64_t slot = batch.first_placement; slot < batch.first_placement + batch.placement_count; ++slot) {
      const uint64_t instance = scene.placement_order[slot];
      const PlacementBounds& bounds = scene.placement_bounds[instance];
      const std::optional<cgmath::BBox3<double>>& box = frame.hidden_geometry ? bounds.all : bounds.visible;
      if (!box || IsBoxOutsidePlanes(planes, *box)) continue;
      // Outside any edited context nothing fades, and the placement's path need not be looked up.
      const float fade = active_path.empty()
                             ? 0.0f
                             : ContextFade(active_path, scene.instances.Paths(), scene.instances[instance].path);
      if (!visible.empty()) {
        VisibleBatch& last = visible.back();
        if (last.batch == index && last.first_placement + last.placement_count == slot && last.context_fade == fade) {
          ++last.placement_count;
          continue;
        }
      }
      visible.push_back({.batch = index, .first_placement = slot, .placement_count = 1, .context_fade = fade});
    }
  }
  return visible;
}

}  // namespace render::detail
