// The Model Settings window: the model's length unit, precision and suffix, the units new models start with, and
// how the camera moves between scenes. It floats, and starts closed in every run.
#pragma once

#include <vector>

#include "application/Action.h"
#include "gui/MenuEntry.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

inline constexpr char kModelSettingsTitle[] = "\xEE\x80\x80  Model Settings###Model Settings";

class ImModelSettings {
 public:
  bool open = false;

  MenuEntry GetMenuEntry();
  // Appends at most one action of each kind per frame, each carrying its whole group of settings.
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions);
};

}  // namespace gui::detail
