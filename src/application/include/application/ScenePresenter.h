// Whatever hands render scenes to the renderer: the program's renderer, or a stand-in without one.
#pragma once

#include <expected>
#include <string>

#include "drawing/scene/RenderScene.h"

namespace application {

class ScenePresenter {
 public:
  virtual ~ScenePresenter() = default;
  // Takes the scene it is given; a refusal leaves the scene shown before on screen.
  virtual std::expected<void, std::string> PresentScene(drawing::RenderScene scene) = 0;
};

}  // namespace application
