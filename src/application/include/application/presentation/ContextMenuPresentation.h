// What the 3D view's context menu offers for the point and selection it was opened on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/cgmath/Point.h"
#include "model/Face.h"
#include "model/InstancePath.h"
#include "viewport/PickResult.h"

namespace application {

struct ContextMenuPresentation {
  // The interface opens the popup when this differs from the serial it last opened.
  uint64_t serial = 0;
  cgmath::Point2<float> position;
  std::optional<model::InstancePath> enter_path;
  std::string enter_label;
  // Empty at the root context.
  std::string close_label;
  bool can_hide = false;
  bool can_unhide = false;
  bool can_unhide_last = false;
  bool can_unhide_all = false;
  bool section_plane_selected = false;
  bool section_plane_active = false;
  std::optional<model::Face> texture_face;
  // Recorded with the face and handed unchanged to the texture-positioning tool.
  std::optional<viewport::PickResult> texture_pick;
  bool can_reset_texture = false;
  bool texture_fixed_pins = false;
  bool positioning_texture = false;
};

}  // namespace application
