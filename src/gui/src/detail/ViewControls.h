// The two view-environment controls the interface draws over the 3D view: the Backdrop Color window and the
// Standard / PBR shading toggle in the view's top right corner.
#pragma once

#include <imgui.h>

#include <vector>

#include "application/actions/Action.h"
#include "gui/Gui.h"

namespace gui::detail {

class BackdropColorWindow {
 public:
  void Open() { open_ = true; }
  [[nodiscard]] bool IsOpen() const { return open_; }
  // Changes show at once through the environment; the action follows once the colour picker is let go.
  void Draw(EnvironmentSettings& environment, std::vector<application::Action>& actions);

 private:
  bool open_ = false;
  bool changed_ = false;
};

// Draws the toggle inside the rectangle (screen coordinates) and returns its height plus 10, or 0 when the
// rectangle is too small for it.
float DrawShadingToggle(ImVec2 overlay_min, ImVec2 overlay_max, EnvironmentSettings& environment,
                        std::vector<application::Action>& actions);

}  // namespace gui::detail
