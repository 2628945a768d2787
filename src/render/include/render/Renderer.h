// The viewport renderer: every GPU object that drawing the model needs, the last uploaded scene, and the passes that
// draw it. One per program, created before any graphics device exists; everything runs on the application thread.
#pragma once

#include <expected>
#include <memory>
#include <span>

#include "drawing/FrameSnapshot.h"
#include "drawing/scene/RenderScene.h"
#include "drawing/scene/SceneError.h"

namespace render {

namespace detail {
struct RendererState;
}  // namespace detail

class Renderer {
 public:
  // Makes no GPU calls.
  Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // Creates the shaders, pipelines (of `sample_count` samples), samplers, placeholder textures and sub-renderers.
  // Succeeds at once when already initialised. A failure (code 2, or a sub-renderer's own error) leaves nothing
  // created; the renderer then stays shut down and its draws do nothing.
  [[nodiscard]] std::expected<void, drawing::SceneError> Initialize(int sample_count);
  // Releases every GPU object. Safe to repeat, before Initialize and after the device is gone.
  void Shutdown();

  // Makes the scene's GPU meshes, placements, batches and bounds current, sharing the scene's meshes and placements;
  // what the previous upload of the same placements built is kept. A failure (code 2) leaves the previous upload in
  // place.
  [[nodiscard]] std::expected<void, drawing::SceneError> UploadScene(const drawing::RenderScene& scene);
  // Builds the GPU meshes of meshes a coming scene is expected to hold, so that its upload finds them made; they are
  // kept, beside the uploaded scene, until the next call, which an empty list makes to let them go. A mesh that does
  // not upload is left for the scene's upload to try again.
  void PreloadMeshes(std::span<const std::shared_ptr<const drawing::MeshResource>> meshes);
  // Runs its own pass, outside any other, and only when what the shadow map depends on changed.
  void RenderShadowMap(const drawing::FrameSnapshot& frame);
  // Draws into the pass the caller has begun.
  void DrawView(const drawing::FrameSnapshot& frame);

  // The implementation record, for the renderer's own tests.
  [[nodiscard]] const detail::RendererState& State() const { return *state_; }

 private:
  std::unique_ptr<detail::RendererState> state_;
};

}  // namespace render
