// The surface draws of one view: each visible range classified as opaque or transparent, in drawing order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "detail/GpuMesh.h"
#include "detail/UploadedScene.h"
#include "detail/ViewDrawCulling.h"
#include "drawing/FrameSnapshot.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "render/Matrix4.h"

namespace render::detail {

inline constexpr int kFrontSide = 0;
inline constexpr int kBackSide = 1;
inline constexpr int kBothSides = 2;

// Drawn with every placement of its visible batch, both sides in one draw unless ShowsNoBackFaces.
struct OpaqueEntry {
  size_t visible_batch = 0;
  size_t range = 0;  // into the GPU mesh's ranges
  friend bool operator==(const OpaqueEntry&, const OpaqueEntry&) = default;
};

// Drawn with its one placement slot, farthest first.
struct TransparentEntry {
  size_t visible_batch = 0;
  uint64_t placement_slot = 0;
  size_t range = 0;
  int side = kFrontSide;
  double distance_squared = 0.0;  // from the eye to the range's placed centre
  friend bool operator==(const TransparentEntry&, const TransparentEntry&) = default;
};

struct SurfaceEntries {
  // Unmirrored batches first, then by mesh, so pipeline changes are rare and equal meshes follow one another.
  std::vector<OpaqueEntry> opaque;
  std::vector<TransparentEntry> transparent;
};

// Whether the range draws blended, back to front.
[[nodiscard]] bool IsRangeTransparent(const UploadedScene& scene, const GpuMesh& mesh, const DrawBatch& batch,
                                      const drawing::SurfaceRange& range, const drawing::FrameSnapshot& frame);

// Whether the opaque ranges of a visible run show the same pixels drawn with their front sides only: its mesh closes
// around solids with every face outward (GpuMesh::closed) and is drawn whole, opaque and solid, without section
// planes, and every placement of the run lies beyond the near plane, so that no solid is cut open there. Camera-facing
// runs keep both sides.
[[nodiscard]] bool ShowsNoBackFaces(const UploadedScene& scene, const GpuMesh& mesh, const VisibleBatch& visible,
                                    const drawing::FrameSnapshot& frame, const Matrix4& view_projection);

// `effective` as ComputeEffectiveTransforms gave it.
[[nodiscard]] SurfaceEntries CollectSurfaceEntries(const UploadedScene& scene,
                                                   std::span<const std::shared_ptr<GpuMesh>> gpu_meshes,
                                                   std::span<const VisibleBatch> visible,
                                                   const std::vector<cgmath::Affine3<double>>& effective,
                                                   const drawing::FrameSnapshot& frame,
                                                   const cgmath::Point3<double>& eye);

}  // namespace render::detail
