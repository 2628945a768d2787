// Handing the session's render scenes to the renderer.
#include "app/RendererPresenter.h"

#include <utility>

#include "render/Renderer.h"

namespace app {

// Forwards scenes and meshes to the renderer. A failed upload is reduced to its message, so
// callers need not know the renderer's error type; preloading reports nothing.
std::expected<void, std::string> RendererPresenter::PresentScene(const drawing::RenderScene& scene) {
  auto uploaded = renderer_->UploadScene(scene);
  if (!uploaded) return std::unexpected(std::move(uploaded.error().message));
  return {};
}

void RendererPresenter::PreloadMeshes(std::span<const std::shared_ptr<const drawing::MeshResource>> meshes) {
  renderer_->PreloadMeshes(meshes);
}

}  // namespace app
