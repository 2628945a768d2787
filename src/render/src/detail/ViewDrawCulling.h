// Which placements of the uploaded scene a view draws, gathered into runs that one instanced draw covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "detail/UploadedScene.h"
#include "drawing/FrameSnapshot.h"
#include "foundation/cgmath/BBox3.h"
#include "render/Matrix4.h"

namespace render::detail {

// A run of consecutive placement slots of one draw batch, all faded alike, or one baked chunk of the batch drawn with
// its one placement record (placement count 1, no slots).
struct VisibleBatch {
  size_t batch = 0;  // into the uploaded scene's draw batches
  uint64_t first_placement = 0;
  uint64_t placement_count = 0;
  float context_fade = 0.0f;
  const BakedChunk* baked = nullptr;
  friend bool operator==(const VisibleBatch&, const VisibleBatch&) = default;
};

// True when the box lies wholly outside one of the six planes of `view_projection`, with a small relative tolerance
// that keeps boxes touching a plane.
[[nodiscard]] bool IsBoxOutsideView(const Matrix4& view_projection, const cgmath::BBox3<double>& box);

// True when the box lies wholly beyond the near plane of `view_projection`, clear of it by the same relative
// tolerance: the near plane cuts nothing of it away.
[[nodiscard]] bool IsBoxBeyondNearPlane(const Matrix4& view_projection, const cgmath::BBox3<double>& box);

// Whether the batch draws its baked chunks in this frame: it has them, nothing fades, no hidden geometry shows and no
// range of its mesh draws blended (as all do in x-ray): those go placement by placement, farthest first.
[[nodiscard]] bool DrawsBaked(const UploadedScene& scene, size_t batch, const drawing::FrameSnapshot& frame,
                              std::span<const uint64_t> active_path);

// Walks the draw batches in order; camera-facing batches count only while the facing placement buffer exists.
[[nodiscard]] std::vector<VisibleBatch> CollectVisibleBatches(const UploadedScene& scene,
                                                              const drawing::FrameSnapshot& frame,
                                                              const Matrix4& view_projection);

}  // namespace render::detail
