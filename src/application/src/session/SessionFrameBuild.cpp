// Building a frame's presentation and render frame from the session, with the model's statistics.
#include <utility>

#include "application/presentation/FrameRecording.h"
#include "application/session/SessionFrame.h"
#include "application/session/SessionPresentation.h"
#include "application/text3d/DialogPreviewShape.h"
#include "detail/SessionData.h"

namespace application {
namespace {

// Builds the two halves of a session frame: the presentation and the recorded viewport drawing.
// BuildFrame drops stale previews first, then records the viewport, adds the context boundary and
// the dialog marks, and builds the presentation last, so both halves see the same sun preview.
// BuildPresentation gathers the session's state into one input struct, lets
// BuildSessionPresentation read it and passes the result through the presentation cache. The
// statistics come from the presented scene and stay absent while there is none.
std::optional<SceneStatistics> StatisticsOf(const SceneSync& sync) {
  const auto& scene = sync.PresentedScene();
  if (!scene) return std::nullopt;
  return SceneStatistics{scene->stats.mesh_count, scene->stats.instance_count, scene->stats.triangle_count,
                         scene->stats.edge_count};
}

}  // namespace

PresentationState DocumentSession::BuildPresentation() {
  return data_->BuildPresentation();
}

PresentationState DocumentSession::Data::BuildPresentation() {
  Data& data = *this;
  const model::Model* model = data.document ? &data.document->GetModel() : nullptr;
  const tools::EditContext* context = data.document ? &data.document->context : nullptr;
  const SelectionFacts* selection = nullptr;
  // Without a document the cached facts are reset, so none from a closed model stay behind, and
  // the selection pointer remains null for the calls that read it.
  if (model != nullptr) {
    selection = &data.selection_facts.Get(*model, *context);
  } else {
    data.selection_facts.Reset();
  }
  // Several of these inputs are pointers into the session, so the struct must not outlive this
  // call.
  const SessionPresentationInputs inputs{
      .availability = data.GetAvailability(),
      .document = data.document.get(),
      .selection = selection,
      .actions = data.edit_state,
      .view = data.view,
      .tools = &data.tools,
      .current_tool = data.CurrentToolKind(),
      .replacement_pending = data.lifecycle.HasPendingReplacement(),
      .busy = data.lifecycle.IsLoading(),
      .busy_path = data.lifecycle.GetLoadingPath(),
      .last_error = data.last_error,
      .error_count = data.error_count,
      .properties_focus_serial = 0,
      .import_warnings = data.lifecycle.GetWarnings(),
      .new_model_units = data.lifecycle.GetNewDocumentUnits(),
      .playback = DescribePlayback(data.camera_control),
      .sun_preview = data.sun_preview.Shown(),
      .scene_statistics = StatisticsOf(data.scene_sync),
      .pointer = data.input_router.pointer,
      .tool_error = data.tool_error,
      .context_menu = data.context_menu ? &*data.context_menu : nullptr,
  };
  PresentationState state = BuildSessionPresentation(inputs);
  data.presentation_cache.Present(state, model, context);
  return state;
}

SessionFrame DocumentSession::BuildFrame() {
  Data& data = *data_;
  // Before initialization the view alone fills the snapshot: no document is recorded and no
  // preview is checked.
  if (!data.initialized) {
    SessionFrame frame{data.BuildPresentation(), {}};
    data.view.FillFrameSnapshot(frame.viewport);
    return frame;
  }
  std::optional<FrameDocument> document;
  if (data.document) {
    // The path is set before recording, so the view draws with the context that is being edited
    // now.
    data.view.SetActivePath(data.document->context.path);
    document.emplace(FrameDocument{data.document->GetModel(), data.document->context, &data.overlay_occurrences});
  }
  // A preview made for another model is not drawn.
  const uint64_t serial = data.document ? data.document->GetModel().GetSerial() : 0;
  // Without a document this passes nullopt, which differs from every serial, so a held sun preview
  // is dropped too. A preview made for serial 7 goes as soon as the open model has serial 9.
  data.sun_preview.DropIfStale(data.document ? std::optional<uint64_t>(serial) : std::nullopt);
  if (data.dialog_preview && data.dialog_preview_serial != serial) data.dialog_preview.reset();

  const std::optional<model::SunSettings> sun_preview = data.sun_preview.Shown();
  tools::ToolContext context = data.MakeToolContext();
  drawing::FrameSnapshot viewport =
      RecordViewportFrame(data.view, document, &data.selection_overlay, sun_preview,
                          ToolDrawing{&data.tools, &context, data.plugin_state.OverlayShapes()});
  if (data.document) {
    // The refresh comes before GetBoundary is read; otherwise a camera move would leave the
    // boundary of the earlier view in this frame.
    data.navigation.RefreshBoundaryIfCameraMoved(data.document->context, data.view);
    RecordContextBoundary(viewport, data.document->context, data.navigation.GetBoundary());
    if (data.dialog_preview) {
      drawing::OverlayRecorder recorder;
      const cgmath::Size<int32_t> size = data.view.GetSize();
      // The middle of the view, (640, 360) for a size of 1280 by 720, anchors a text preview that
      // has no screen point of its own.
      const cgmath::Point2<float> centre{static_cast<float>(size.width) / 2, static_cast<float>(size.height) / 2};
      DrawDialogPreviewShape(
          recorder,
          BuildDialogPreviewShape(*data.dialog_preview, data.document->GetModel(), data.document->context.selection,
                                  data.view, centre, data.text_outline_cache),
          data.view);
      // The preview's commands go after the working marks already recorded.
      viewport.working_marks.insert(viewport.working_marks.end(), recorder.GetCommands().begin(),
                                    recorder.GetCommands().end());
    }
  }
  return SessionFrame{data.BuildPresentation(), std::move(viewport)};
}

}  // namespace application
