// Assembling a frame's whole presentation from the session, the animation playback included.
#include "application/session/SessionPresentation.h"

#include <utility>

#include "application/actions/ActionState.h"
#include "application/camera/CameraControl.h"
#include "application/document/OpenDocumentState.h"
#include "application/presentation/DocumentPresentation.h"
#include "application/presentation/FramePresentation.h"
#include "application/presentation/PresentationText.h"
#include "application/tooling/ToolPresentation.h"
#include "tools/Tools.h"
#include "viewport/View.h"

namespace application {

// Gathers what the interface shows in a frame into one PresentationState, reading its inputs
// without changing the session. DescribePlayback supplies the camera's part of those inputs.
// BuildSessionPresentation fills paint, availability and plain values first, lets PresentSession
// add the document's part, and then lays the tools, sun preview, context menu and tool error over
// it, so the order of these steps decides which value wins.
CameraPlayback DescribePlayback(const CameraControl& control) {
  return {.playing = control.IsPlaying(),
          .gliding = control.IsMoving(),
          .scene = control.CurrentScene(),
          .glide_seconds = control.GlideSeconds()};
}

PresentationState BuildSessionPresentation(const SessionPresentationInputs& inputs) {
  PresentationState state;
  const ActionState& actions = inputs.actions;
  const tools::Tools* manager = inputs.tools;
  // The selected and the current tool are asked for separately, since the manager may give
  // different answers: paint follows the selected one, the session part the current one. Without a
  // manager both fall back to the input's tool.
  const tools::ToolKind selected_tool = manager != nullptr ? manager->SelectedKind() : inputs.current_tool;
  const tools::ToolKind current_tool = manager != nullptr ? manager->CurrentKind() : inputs.current_tool;
  PresentPaint(state, actions.paint, selected_tool,
               inputs.document != nullptr ? &inputs.document->GetModel() : nullptr);
  PresentAvailability(state, inputs.availability, inputs.document, inputs.selection, actions.HasClipboard(),
                      actions.pending_component_name, inputs.view);

  state.save_prompt_pending = inputs.replacement_pending;
  state.loading = inputs.busy;
  state.loading_name = FileNameUtf8(inputs.busy_path);
  state.last_error = inputs.last_error;
  state.last_error_serial = inputs.error_count;
  state.properties_focus_serial = inputs.properties_focus_serial;
  state.import_warnings.assign(inputs.import_warnings.begin(), inputs.import_warnings.end());
  state.new_model_units = inputs.new_model_units;
  state.scenes_playing = inputs.playback.playing;
  state.camera_gliding = inputs.playback.gliding;
  state.playback_scene = inputs.playback.scene;
  state.glide_seconds = inputs.playback.glide_seconds;

  const document::Document* document = inputs.document != nullptr ? &inputs.document->document : nullptr;
  const tools::EditContext* context = inputs.document != nullptr ? &inputs.document->context : nullptr;
  // The state is moved in and comes back extended, so it must not be read in between, and the
  // overrides below have to follow this call.
  state = PresentSession(std::move(state), document, context, inputs.selection, inputs.view, current_tool,
                         inputs.scene_statistics, inputs.pointer, inputs.sun_preview);
  if (manager != nullptr) PresentTools(state, *manager);
  // A previewed shadow setting replaces the one in the state, so the panel shows what the viewport
  // draws.
  if (inputs.sun_preview) state.shadows = inputs.sun_preview->shadows;
  // A menu needs both a request and a document, whose model, context and hide records it is built
  // from.
  if (inputs.context_menu != nullptr && inputs.document != nullptr) {
    state.context_menu =
        BuildContextMenuPresentation(*inputs.context_menu, inputs.document->GetModel(), inputs.document->context,
                                     inputs.document->hide_records, inputs.view);
  }

  // Comes last so that a standing tool error replaces the tool's normal guidance. An empty one
  // leaves the guidance alone.
  if (!inputs.tool_error.empty()) {
    state.tool_error = inputs.tool_error;
    state.guidance = inputs.tool_error;
    state.status_is_error = true;
  }
  return state;
}

}  // namespace application
