// The placement records a batch draws from, and the camera-facing ones rebuilt for the frame's camera.
#pragma once

#include <cstdint>
#include <vector>

#include "detail/UploadedScene.h"
#include "detail/ViewDrawCulling.h"
#include "drawing/FrameSnapshot.h"
#include "foundation/cgmath/Plane3.h"
#include "gfx/Handles.h"
#include "gfx/Pass.h"
#include "render/ClipPlanes.h"

namespace render::detail {

// A vertex buffer of placement records bound from a byte offset.
struct PlacementBinding {
  gfx::Buffer buffer;
  int offset = 0;
};

// The facing buffer for a camera-facing batch, else the shared placement buffer, from `first_slot` on.
[[nodiscard]] PlacementBinding PlacementBindingOf(const UploadedScene& scene, const DrawBatch& batch,
                                                  uint64_t first_slot);

// Whether two runs of instanced placements draw alike: neither faces the camera or is baked, they fade alike, and
// placement for placement their instances have the same transform, colour, hidden flag, clip planes and material. A
// draw of one run then stands for the other, so meshes side by side in one buffer draw in one call.
[[nodiscard]] bool PlacesAlike(const UploadedScene& scene, const VisibleBatch& a, const VisibleBatch& b);

// Whether two draws bind the same, the placement buffer's offset aside, which PlacesAlike answers for.
[[nodiscard]] bool SameBindingsBesidesPlacements(gfx::Bindings a, gfx::Bindings b);

// Rebuilds the "model-facing-instances" buffer unless it was built for this frame's camera and active path. A buffer
// the device refuses leaves none, and no cache, so the next frame tries again.
void UpdateFacingPlacements(UploadedScene& scene, const drawing::FrameSnapshot& frame);

// The instance's section planes as the line renderer takes them.
[[nodiscard]] std::vector<cgmath::Plane3<double>> SectionPlanesOf(const drawing::SceneInstance& instance);

// The instance's clip planes as the model shaders read them; zero with section cuts off.
[[nodiscard]] ClipPlanes ClipPlanesOf(const drawing::SceneInstance& instance, const drawing::FrameSnapshot& frame);

}  // namespace render::detail
