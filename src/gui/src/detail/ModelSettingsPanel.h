// The Model Settings panel: the model's length unit, precision and suffix, the units new models start with, and
// how the camera moves between scenes. It docks in the right column like the other panels, and starts closed in
// every run.
#pragma once

#include <vector>

#include "application/actions/Action.h"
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
  // Draws the tab's content; appends at most one action of each kind per frame, each carrying its whole group of
  // settings.
  void DrawContent(const application::PresentationState& presentation, std::vector<application::Action>& actions);
};

}  // namespace gui::detail
