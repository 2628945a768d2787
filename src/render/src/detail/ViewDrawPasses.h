// The model's draws inside a view's pass: its surfaces and its edges.
#pragma once

#include <span>
#include <vector>

#include "detail/RendererState.h"
#include "detail/UploadedScene.h"
#include "detail/ViewDrawCulling.h"
#include "drawing/FrameSnapshot.h"
#include "foundation/cgmath/Affine3.h"
#include "render/ModelUniforms.h"
#include "render/ViewConstants.h"

namespace render::detail {

// What every model draw of one view reads.
struct ViewDrawContext {
  const RendererState& state;
  const UploadedScene& scene;
  const drawing::FrameSnapshot& frame;
  const ViewConstants& view;
  std::span<const VisibleBatch> visible;
  const std::vector<cgmath::Affine3<double>>& effective;  // as ComputeEffectiveTransforms gave them
};

// Opaque ranges with all placements of their run, then transparent ones placement by placement, farthest first.
void DrawSurfaces(const ViewDrawContext& context, const FrameLight& light, bool shadow_applies);

// Ordinary edges of shown instances for whole runs; hidden instances and hidden geometry as dotted lines, placement by
// placement.
void DrawEdges(const ViewDrawContext& context);

}  // namespace render::detail
