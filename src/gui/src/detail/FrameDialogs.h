// The small modal dialogs the frame draws after its bars (Create Component, Divide, Export Image, Export
// Animation, Import Options, 3D Text), and the 3D view preview of the one that shows.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "application/actions/Action.h"
#include "detail/CreateComponentDialog.h"
#include "detail/DividePrompt.h"
#include "detail/ExportAnimationDialog.h"
#include "detail/ExportImageDialog.h"
#include "detail/ImportOptionsDialog.h"
#include "detail/Text3dDialog.h"
#include "gui/MenuRequest.h"

namespace application {
struct PresentationState;
}  // namespace application

namespace gui::detail {

struct FrameDialogs {
  // Opens the dialog the request names, sized from the last frame; false for requests of other windows.
  bool HandleRequest(MenuRequest request, int32_t frame_width, int32_t frame_height, int32_t max_side);
  // Draws the dialogs over the 3D view (`view_min` to `view_max`, screen pixels) and sends the preview whenever it
  // changes; modal dimming is off while one shows.
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions,
            ImVec2 view_min, ImVec2 view_max, float pixel_scale);

  CreateComponentDialog create_component;
  DividePrompt divide;
  ExportImageDialog export_image;
  ExportAnimationDialog export_animation;
  ImportOptionsDialog import_options;
  Text3dDialog text_3d;
  // What the session was last told to preview.
  std::optional<application::DialogPreview> sent_preview;
};

}  // namespace gui::detail
