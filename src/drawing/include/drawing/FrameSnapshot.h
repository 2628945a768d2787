// What the renderer draws one frame from: the view's part, which the view fills every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/Environment.h"
#include "drawing/OverlayCommand.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Size.h"
#include "model/Id.h"

namespace drawing {

struct FrameSnapshot {
  camera::Camera camera;
  cgmath::Size<int32_t> size;              // logical pixels
  cgmath::Size<int32_t> framebuffer_size;  // device pixels
  float pixel_scale = 1;
  // The overlay lists, each drawn at its own point of the frame: the first three only while their flag is set, the
  // annotations and the working marks always and the screen overlay last of all, never fitting the depth range.
  OverlayCommands overlay;  // the view's own: tool previews, inference marks
  bool overlay_on = true;
  OverlayCommands tool_overlay;
  bool tool_overlay_on = true;
  OverlayCommands guides;
  bool guides_on = true;
  OverlayCommands annotations;  // texts, dimensions, section planes
  // Selection highlights, the context boundary and a dialog's preview: they help while working and never reach an
  // exported image.
  OverlayCommands working_marks;
  OverlayCommands screen_overlay;
  // The model the view's query scene was built from; 0 without one.
  uint64_t model_serial = 0;
  uint64_t model_revision = 0;
  bool hidden_geometry = false;
  bool hidden_objects = false;
  bool axes = true;
  int32_t face_style = 0;    // 0 shaded, 1 x-ray, 2 wireframe
  bool section_cuts = true;  // also turns the section clipping planes on
  bool section_fill = true;
  int32_t shading_mode = 0;  // 1 physically based, otherwise standard
  Environment environment;
  cgmath::Affine3<double> axes_frame;
  bool sun = false;                                // sun lighting with shadows; otherwise a headlight
  cgmath::Vector3<double> sun_direction{0, 0, 1};  // toward the sun
  bool transparent_background = false;             // leaves the sky out
  // The steps of the active editing path, root first.
  std::vector<model::EntityId> active_path_steps;
};

}  // namespace drawing
