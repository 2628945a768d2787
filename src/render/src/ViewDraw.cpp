// One view of the uploaded scene drawn into the caller's pass, in a fixed order: sky, axes at the top level, surfaces,
// fills under the edges, edges, section cuts, axes inside a context, then the overlays.
#include "detail/RendererState.h"
#include "detail/ShadowFrameKey.h"
#include "detail/ViewDrawCulling.h"
#include "detail/ViewDrawFacing.h"
#include "detail/ViewDrawFrame.h"
#include "detail/ViewDrawLight.h"
#include "detail/ViewDrawPasses.h"
#include "detail/ViewDrawPlacements.h"
#include "gfx/Device.h"
#include "render/Renderer.h"
#include "viewport/View.h"

namespace render {

namespace {

struct ViewOverlays {
  const detail::RendererState& state;
  const drawing::FrameSnapshot& frame;
  const ViewConstants& view;

  void Draw(const drawing::OverlayCommands& commands, uint32_t pass, bool all_fills = false) const {
    state.overlays.DrawCommands(frame, view, state.lines, commands, pass, all_fills);
  }

  // The view's own overlay, the tool's, the guides (each while its flag is set), the annotations and, over them so a
  // selected text's outline shows, the working marks.
  void DrawWorldAndScreen(uint32_t pass) const {
    if (frame.guides_on) Draw(frame.guides, pass);
    Draw(frame.annotations, pass);
    Draw(frame.working_marks, pass);
    if (frame.overlay_on) Draw(frame.overlay, pass, true);
    if (frame.tool_overlay_on) Draw(frame.tool_overlay, pass);
  }
};

bool IsShadowMapCurrent(const detail::RendererState& state, const detail::UploadedScene& scene,
                        const drawing::FrameSnapshot& frame) {
  return frame.sun && state.cached_shadow_key == detail::MakeShadowKey(frame, scene.any_camera_facing);
}

}  // namespace

void Renderer::DrawView(const drawing::FrameSnapshot& frame) {
  detail::RendererState& state = *state_;
  if (!state.initialized || frame.framebuffer_size.width == 0 || frame.framebuffer_size.height == 0) return;
  std::optional<cgmath::BBox3<double>> scene_box;
  if (state.uploaded_scene) {
    const detail::UploadedScene& scene = *state.uploaded_scene;
    // The scene no longer matches the model the frame shows: draw nothing until the next upload.
    if (scene.model_serial != frame.model_serial || scene.model_revision != frame.model_revision) return;
    scene_box = detail::SceneBoxOf(scene, frame);
  }
  const ViewConstants view = ComputeViewConstants(scene_box, frame, state.clip_depth_zero_to_one);
  if (!frame.transparent_background) state.sky_axes.DrawSky(view, frame.environment);
  if (frame.axes && frame.active_path_steps.empty()) {
    state.sky_axes.DrawAxes(view, frame.framebuffer_size, frame.axes_frame);
  }
  if (!state.uploaded_scene) return;

  detail::UploadedScene& scene = *state.uploaded_scene;
  detail::UpdateFacingPlacements(scene, frame);
  const std::vector<cgmath::Affine3<double>> effective = detail::ComputeEffectiveTransforms(scene, frame);
  const std::vector<detail::VisibleBatch> visible = detail::CollectVisibleBatches(scene, frame, view.view_projection);
  const detail::ViewDrawContext context{
      .state = state, .scene = scene, .frame = frame, .view = view, .visible = visible, .effective = effective};
  const ViewOverlays overlays{.state = state, .frame = frame, .view = view};

  if (frame.face_style != viewport::kFaceStyleWireframe) {
    detail::DrawSurfaces(context, detail::MakeFrameLight(frame, view), IsShadowMapCurrent(state, scene, frame));
  }
  if (frame.section_cuts && frame.section_fill && frame.face_style == viewport::kFaceStyleXray) {
    overlays.Draw(scene.translucent_section_fill, kOverlayWorldPass);
  }
  if (frame.overlay_on) overlays.Draw(frame.overlay, kOverlayFillPass, true);
  if (frame.tool_overlay_on) overlays.Draw(frame.tool_overlay, kOverlayFillPass);
  // A software rasteriser fills the surfaces' pixels on its workers while this thread issues the edges.
  gfx::Flush();
  detail::DrawEdges(context);
  if (frame.section_cuts) {
    if (frame.section_fill && frame.face_style == viewport::kFaceStyleShaded)
      overlays.Draw(scene.section_fill, kOverlayWorldPass);
    overlays.Draw(scene.section_outline, kOverlayWorldPass);
  }
  if (frame.axes && !frame.active_path_steps.empty()) {
    state.sky_axes.DrawAxes(view, frame.framebuffer_size, frame.axes_frame);
  }
  overlays.DrawWorldAndScreen(kOverlayWorldPass);
  overlays.DrawWorldAndScreen(kOverlayScreenPass);
  overlays.Draw(frame.screen_overlay, kOverlayWorldPass);
}

}  // namespace render
