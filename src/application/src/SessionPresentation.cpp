/*
 * Copies the session's lifecycle, camera and error state into one value for display, built afresh
 * on each call.
 */
#include <utility>

#include "application/PresentationState.h"
#include "detail/SessionData.h"

namespace application {

PresentationState DocumentSession::BuildPresentation() {
  Data& data = *data_;
  PresentationState presentation;
  presentation.save_prompt_pending = data.lifecycle.HasPendingReplacement();
  presentation.loading = IsBusy();
  presentation.loading_name = GetBusyFileName();
  presentation.last_error = data.last_error;
  presentation.last_error_serial = data.error_count;
  presentation.import_warnings = data.lifecycle.GetWarnings();
  presentation.new_model_units = data.lifecycle.GetNewDocumentUnits();
  presentation.scenes_playing = data.camera_control.IsPlaying();
  presentation.camera_gliding = data.camera_control.IsMoving();
  presentation.playback_scene = data.camera_control.CurrentScene();
  presentation.glide_seconds = data.camera_control.GlideSeconds();
  // A tool error takes the guidance line as well as its own field and marks the status as an
  // error. With none, these three keep their defaults; last_error alone does not set the error
  // flag.
  if (!data.tool_error.empty()) {
    presentation.guidance = data.tool_error;
    presentation.tool_error = data.tool_error;
    presentation.status_is_error = true;
  }
  return presentation;
}

}  // namespace application
