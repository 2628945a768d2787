// The session's way to the renderer: every render scene the session builds is uploaded through this adapter.
#pragma once

#include <expected>
#include <memory>
#include <span>
#include <string>

#include "application/scenes/ScenePresenter.h"

namespace render {
class Renderer;
}

namespace app {

class RendererPresenter final : public application::ScenePresenter {
 public:
  // The renderer outlives the presenter.
  explicit RendererPresenter(render::Renderer& renderer) : renderer_(&renderer) {}

  // The upload's own message on failure, unchanged.
  std::expected<void, std::string> PresentScene(const drawing::RenderScene& scene) override;
  void PreloadMeshes(std::span<const std::shared_ptr<const drawing::MeshResource>> meshes) override;

 private:
  render::Renderer* renderer_;
};

}  // namespace app
