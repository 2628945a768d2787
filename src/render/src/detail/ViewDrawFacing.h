// Camera-facing instances turned toward this frame's camera: their transforms, and the placement records the facing
// buffer holds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "detail/UploadedScene.h"
#include "drawing/FrameSnapshot.h"
#include "foundation/cgmath/Affine3.h"
#include "render/PlacementInstance.h"

namespace render::detail {

// The instance's transform, turned toward the camera when it faces the camera and the active path does not enter
// its camera-facing component (inside it, the user edits it unturned). `paths` holds the instance's path.
[[nodiscard]] cgmath::Affine3<double> EffectiveInstanceTransform(const drawing::SceneInstance& instance,
                                                                 const drawing::ScenePaths& paths,
                                                                 const drawing::FrameSnapshot& frame,
                                                                 std::span<const uint64_t> active_path);

// One per instance while some instance faces the camera; empty otherwise, when every instance keeps its own.
[[nodiscard]] std::vector<cgmath::Affine3<double>> ComputeEffectiveTransforms(const UploadedScene& scene,
                                                                              const drawing::FrameSnapshot& frame);

// `effective` as ComputeEffectiveTransforms gave it.
[[nodiscard]] const cgmath::Affine3<double>& EffectiveTransformOf(const UploadedScene& scene,
                                                                  const std::vector<cgmath::Affine3<double>>& effective,
                                                                  uint64_t instance);

// Whether the facing buffer was built for this frame's camera and active path.
[[nodiscard]] bool IsFacingCacheCurrent(const UploadedScene& scene, const drawing::FrameSnapshot& frame);

// The records of the placement slots from the non-facing count to the end, in slot order.
[[nodiscard]] std::vector<PlacementInstance> MakeFacingPlacements(const UploadedScene& scene,
                                                                  const drawing::FrameSnapshot& frame);

}  // namespace render::detail
