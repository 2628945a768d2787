// The session's start, per-frame update and shutdown: camera control ticks and scene synchronisation.
#include <spdlog/spdlog.h>

#include <utility>

#include "application/camera/DefaultCamera.h"
#include "application/document/DocumentBuilding.h"
#include "detail/SessionData.h"
#include "foundation/parallel/StopToken.h"
#include "model/ChangeCategory.h"
#include "model/ModelChangeSet.h"
#include "model/project/ProjectFiles.h"
#include "tools/ToolCatalog.h"

namespace application {
namespace {

// Clears a flag on every way out, exceptions included.
class SyncScope {
 public:
  // While the flag is set, a nested SynchronizeScene returns false, Update and Shutdown return at
  // once, and Initialize reports an error.
  explicit SyncScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~SyncScope() { flag_ = false; }
  SyncScope(const SyncScope&) = delete;
  SyncScope& operator=(const SyncScope&) = delete;

 private:
  bool& flag_;
};

// Called when the model's serial changes, so one model's display choices don't carry over to the
// next. Hidden items go off; guides and section display go on. The axes setting is left alone.
void ResetDisplayForNewModel(viewport::View& view) {
  view.SetShowHiddenGeometry(false);
  view.SetShowHiddenObjects(false);
  view.SetShowGuides(true);
  view.SetFaceStyle(0);
  view.SetShowSectionPlanes(true);
  view.SetShowSectionCuts(true);
  view.SetShowSectionFill(true);
}

}  // namespace

// Builds the document, the scene and the tools in that order, and marks the session initialized
// last. Failures after the document is stored go through Shutdown, so Shutdown must cope with a
// partly built session.
document::TaskResult DocumentSession::Initialize() {
  Data& data = *data_;
  if (data.scene_sync_running) {
    return std::unexpected(
        document::DocumentError{document::DocumentError::kUnavailable, "Scene synchronization is in progress"});
  }
  if (data.initialized) {
    return std::unexpected(
        document::DocumentError{document::DocumentError::kInvalidState, "Session is already initialized"});
  }
  auto first = CreateInitialDocument(data.lifecycle.GetNewDocumentUnits());
  if (!first) return std::unexpected(std::move(first.error()));
  data.document = std::move(*first);
  if (!data.SynchronizeScene(SyncReason::kNewDocument)) {
    std::string message = data.last_error;
    Shutdown();
    return std::unexpected(document::DocumentError{document::DocumentError::kNotInitialized, std::move(message)});
  }
  data.view.GetCamera() = MakeDefaultCamera(std::nullopt, 1.0);
  // Tools are registered in a local and moved into the session only after Select has been chosen,
  // so a failure leaves no half-registered set behind.
  tools::Tools registered;
  if (auto built = tools::RegisterBuiltinTools(registered, {.paint = &data.edit_state.paint, .sun = &data.sun_preview});
      !built) {
    Shutdown();
    return std::unexpected(document::DocumentError{document::DocumentError::kRejected, built.error().message});
  }
  // The session isn't marked initialized yet, so this context carries the view but no document.
  tools::ToolContext context = data.MakeToolContext();
  if (auto selected = registered.Select(context, tools::ToolKind::kSelect); !selected) {
    Shutdown();
    return std::unexpected(document::DocumentError{document::DocumentError::kRejected,
                                                   "Could not select Select: " + selected.error().message});
  }
  data.tools = std::move(registered);
  data.initialized = true;
  return {};
}

// The viewport size comes first, then the camera, a finished import and a finished load. Nothing
// happens during a scene synchronisation.
void DocumentSession::Update(int32_t framebuffer_width, int32_t framebuffer_height, float pixel_scale) {
  Data& data = *data_;
  if (data.scene_sync_running) return;
  ApplyViewportSize(data.view, {framebuffer_width, framebuffer_height}, pixel_scale);
  data.TickCameraControl();
  const model::Model* model = data.document ? &data.document->GetModel() : nullptr;
  const model::InstancePath* active = data.document ? &data.document->context.path : nullptr;
  if (auto imported = data.import_placement.TakeResult(model, active)) data.InstallImport(std::move(*imported));
  auto finished = data.lifecycle.FinishLoad(data.MakeReplacementContext(), data);
  // An empty result means no load ended in this frame, so the ordinary frame synchronisation runs.
  // Otherwise the inner result tells whether the load succeeded, and a failure is reported.
  if (!finished) {
    data.SynchronizeScene(SyncReason::kFrame);
    return;
  }
  if (!*finished) {
    data.ReportError(std::move(finished->error()));
    return;
  }
  const auto& path = data.document->document.GetPath();
  // Counts an opened file only if the document has a path, the path lacks a project extension and
  // the document is unmodified.
  if (!path.empty() && !model::project::HasProjectExtension(path) && !data.document->document.IsModified()) {
    data.usage.CountOpenedFile(path);
  }
}

// The order matters: tools are cleared through a context that may refer to the document, so that
// happens before the document is destroyed. The initialized flag is cleared last.
void DocumentSession::Shutdown() {
  Data& data = *data_;
  if (data.scene_sync_running) return;
  data.lifecycle.Shutdown();
  data.import_placement.Reset();
  data.scene_sync.DropPreparedMeshes();
  tools::ToolContext context = data.MakeToolContext();
  data.tools.Clear(context);
  data.plugin_state.Clear(data.view);
  data.edit_state.Reset();
  data.document.reset();
  data.camera_control.Forget();
  data.view.DropQueries();
  data.scene_sync.Reset();
  data.initialized = false;
}

void DocumentSession::Data::TickCameraControl() {
  const std::optional<uint64_t> reached =
      camera_control.Update(view.GetCamera(), document ? &document->GetModel() : nullptr);
  // The camera moves on every tick, but a scene's other state is applied only if the session is
  // editable at the moment the scene is reached.
  if (!reached || !GetAvailability().editable) return;
  if (auto applied = ApplySceneState(*reached); !applied) ReportError(std::move(applied.error().message));
}

// Returns true if the scene is up to date or there is no document, and false if a synchronisation
// is already running, the scene stays stale or the rebuild fails.
bool DocumentSession::Data::SynchronizeScene(SyncReason reason) {
  if (scene_sync_running) return false;
  if (!document) return true;
  SyncScope running(scene_sync_running);
  // The scene shows the model as its edits left it, so it is built whole: the stop of the run that made an edit
  // (Esc during a tool's boolean, say) is for the edit alone, which has either rolled back or committed by now.
  const parallel::StopScope whole(nullptr);

  model::Model& model = document->GetModel();
  // Taking the changes removes them from the document, so each set must be used or deliberately
  // dropped in this call.
  std::optional<model::ModelChangeSet> changes = document->document.TakePendingChanges();
  bool rebuild = false;
  bool retry = false;
  // A different serial means the model itself was replaced. Hide records and display flags of the
  // old model are reset, and the change set is dropped so that Rebuild gets none.
  if (model.GetSerial() != document->model_serial) {
    document->model_serial = model.GetSerial();
    document->hide_records.clear();
    ResetDisplayForNewModel(view);
    changes.reset();
    rebuild = true;
  } else if (reason == SyncReason::kNewDocument) {
    changes.reset();
    rebuild = true;
  } else if (changes) {
    rebuild = true;
  } else if (reason == SyncReason::kFrame && scene_sync.NeedsRefresh(model)) {
    // Without recorded changes, only a frame update asks whether the scene needs a refresh. Such a
    // rebuild can recur every frame, so retry is noted for the error handling below.
    rebuild = retry = true;
  }
  if (!rebuild) return !scene_sync.IsStale();

  if (changes && model::HasAny(changes->GetChangeKinds(), model::ChangeCategory::kVisibility))
    CancelActiveTool(tools::CancelReason::kHistory);
  if (changes && model::HasAny(changes->GetChangeKinds(), model::ChangeCategory::kGeometry)) usage.CountEdit(model);

  // Runs before Rebuild, so the scene is built for a context that still exists in the changed
  // model; the boundary is refreshed after it succeeds.
  if (navigation.Revalidate(document->context, model, view)) CancelActiveTool(tools::CancelReason::kFocusLost);
  auto rebuilt = scene_sync.Rebuild(model, view, &document->context.selection, changes ? &*changes : nullptr);
  if (rebuilt) {
    navigation.RefreshBoundary(document->context, view);
    return true;
  }
  // Keeps a failure that repeats each frame from being reported each time: the same error on 60
  // successive frames raises error_count once, while a different message is reported.
  if (retry && rebuilt.error() == last_error) return false;
  ReportError(std::move(rebuilt.error()));
  return false;
}

}  // namespace application
