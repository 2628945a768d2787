// Whatever hands render scenes to the renderer: the program's renderer, or a stand-in without one.
#pragma once

#include <expected>
#include <memory>
#include <span>
#include <string>

#include "drawing/scene/RenderScene.h"

namespace application {

class ScenePresenter {
 public:
  virtual ~ScenePresenter() = default;
  // Shows the scene it is given, keeping what it needs of it (a scene's meshes and placements are shared, never
  // copied); a refusal leaves the scene shown before on screen.
  virtual std::expected<void, std::string> PresentScene(const drawing::RenderScene& scene) = 0;
  // Readies meshes a coming scene is expected to hold, until the next call; an empty list lets them go. Readying is
  // only a head start: a scene is shown the same without it.
  virtual void PreloadMeshes(std::span<const std::shared_ptr<const drawing::MeshResource>>) {}
};

}  // namespace application
