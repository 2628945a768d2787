// Rendering a view offscreen into the snapshot target and writing the image a snapshot asked for.
#include "app/SnapshotCapture.h"

#include "app/ImageExport.h"
#include "gfx/Device.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"

namespace app {
namespace {

// Draws a view into an offscreen target and writes that target to an image file. RenderSnapshot
// must succeed before WriteSnapshot, which reads whatever the target then holds. The sample count
// applies to both kinds of snapshot.
constexpr int32_t kSnapshotSamples = 4;

}  // namespace

gfx::PassAction ViewPassAction() {
  gfx::PassAction action;
  // The old colours are undefined after this load, so the drawing has to cover every pixel.
  action.colors[0].load = gfx::LoadAction::kDontCare;
  action.depth.load = gfx::LoadAction::kClear;
  action.depth.clear_value = 0.0f;
  return action;
}

// With export settings the image takes their size and the view is refitted to it, and
// draw_interface is not called. Without them the view's own framebuffer size is used.
std::expected<void, std::string> RenderSnapshot(render::Renderer& renderer, render::SnapshotTarget& target,
                                                const drawing::FrameSnapshot& view,
                                                const std::optional<application::ExportImageAction>& settings,
                                                const std::function<void()>& draw_interface) {
  if (settings) {
    auto created =
        target.Create(static_cast<int32_t>(settings->width), static_cast<int32_t>(settings->height), kSnapshotSamples);
    // Returning here leaves no pass open, since none has begun yet.
    if (!created) return created;
    const drawing::FrameSnapshot fitted = FitViewToExport(view, *settings);
    // Shadows and view must both come from the fitted copy, or they would be rendered for
    // different framings.
    renderer.RenderShadowMap(fitted);
    // A transparent image needs cleared colours, because ViewPassAction leaves them undefined
    // wherever nothing is drawn.
    if (fitted.transparent_background) {
      target.BeginClearedPass();
    } else {
      target.BeginPass(ViewPassAction());
    }
    renderer.DrawView(fitted);
    gfx::EndPass();
    return {};
  }
  auto created = target.Create(view.framebuffer_size.width, view.framebuffer_size.height, kSnapshotSamples);
  if (!created) return created;
  renderer.RenderShadowMap(view);
  target.BeginPass(ViewPassAction());
  renderer.DrawView(view);
  // Drawn after the view in the same pass, so it lands on top. The check matters because calling
  // an empty std::function throws.
  if (draw_interface) draw_interface();
  gfx::EndPass();
  return {};
}

std::expected<void, std::string> WriteSnapshot(const render::SnapshotTarget& target, const QueuedSnapshot& snapshot) {
  if (snapshot.image && snapshot.image->format == kImageFormatJpeg) {
    return render::WriteSnapshotJpeg(target, snapshot.path, snapshot.image->jpeg_quality);
  }
  // PNG stores straight alpha, so a transparent image has its colours divided back by alpha. A
  // snapshot without image settings also comes this way, with the flag false.
  const bool unpremultiply = snapshot.image && snapshot.image->transparent_background;
  return render::WriteSnapshotPng(target, snapshot.path, unpremultiply);
}

}  // namespace app
