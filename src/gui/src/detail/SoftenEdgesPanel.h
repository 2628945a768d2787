// The Soften Edges panel: softens the selected edges up to an angle between their faces, and hardens the others,
// again at every change of its settings. The settings last for the run only.
#pragma once

#include <vector>

#include "application/actions/Action.h"
#include "gui/MenuEntry.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

inline constexpr char kSoftenEdgesTitle[] = "\xEE\x80\x96  Soften Edges###Soften Edges";

class ImSoftenEdges {
 public:
  static MenuEntry GetMenuEntry(bool& open);
  // Appends at most one action a frame, carrying all three settings.
  void DrawContent(const application::PresentationState& presentation, std::vector<application::Action>& actions);

 private:
  double max_angle_ = 20.0;
  bool smooth_normals_ = true;
  bool soften_coplanar_ = false;
};

}  // namespace gui::detail
