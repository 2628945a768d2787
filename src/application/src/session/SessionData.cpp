// The session's state at work: tasks, error reports, the tool context, placements, imports and context changes.
#include "detail/SessionData.h"

#include <spdlog/spdlog.h>

#include <utility>

#include "application/imports/PasteStart.h"
#include "application/sections/SectionPlanes.h"
#include "application/selection/NavigationAddress.h"
#include "application/tooling/ToolDocumentBinding.h"
#include "model/project/EncodeProject.h"

namespace application {
namespace {

document::DocumentError Error(int32_t code, std::string message) {
  return document::DocumentError{code, std::move(message)};
}

// Clears a flag on every way out, exceptions included.
class FlagScope {
 public:
  // The flag is a plain bool, not a count: a second scope on the same flag would clear it when the
  // inner one ends. The flag must outlive the scope.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  // A copy would clear the flag when destroyed, while the original scope was still running.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// The constructing thread becomes the owner; RunTask and RunReadTask refuse calls from any other.
DocumentSession::Data::Data(ScenePresenter& presenter)
    : scene_sync(presenter), lifecycle(LoadDocumentFile), owner_thread(std::this_thread::get_id()) {}

// Worked out afresh on each call, so the answer changes as soon as a scope sets or clears one of
// the running flags.
SessionAvailability DocumentSession::Data::GetAvailability() const {
  return DeriveAvailability(
      SessionFacts{initialized, task_running, scene_sync_running, IsBusy(), document != nullptr, scene_sync.IsStale()});
}

bool DocumentSession::Data::IsBusy() const {
  return lifecycle.IsLoading() || import_placement.IsRunning();
}

// An explicitly set rectangle wins; otherwise the whole view counts as visible, starting at 0, 0.
ViewportRect DocumentSession::Data::VisibleRect() const {
  if (visible_rect) return *visible_rect;
  const auto size = view.GetSize();
  return ViewportRect{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
}

// The context points at the session's own members, so it must not outlive this object. Replacing a
// document through it acts on the live session.
ReplacementContext DocumentSession::Data::MakeReplacementContext() {
  return ReplacementContext{&document, &view, &scene_sync, &scene_sync_running, VisibleRect()};
}

// The task runs between an optional tool cancel and a scene synchronisation. The thread is
// compared first, before any session state is read, because nothing here is locked.
document::TaskResult DocumentSession::Data::RunTask(const document::Task& task, TaskMode mode) {
  if (std::this_thread::get_id() != owner_thread) {
    return std::unexpected(Error(document::DocumentError::kUnavailable, "Document task requires the owning thread"));
  }
  if (auto access = CheckAccess(AccessLevel::kEdit); !access) return access;
  const auto cancel = [this] {
    CancelActiveTool(tools::CancelReason::kHistory);
    edit_state.ClearComponentRequest();
  };
  // kCancelTool cancels before the task sees the model. With kDeferCancel the same function is
  // handed to the task, which decides whether and when to call it. In any other mode the task gets
  // an empty function.
  if (mode == TaskMode::kCancelTool) cancel();
  document::TaskResult result;
  {
    // While this is set the session isn't idle, so a nested RunTask is refused as unavailable. It
    // stays set during the synchronisation below as well.
    FlagScope running(task_running);
    document::DocumentTask argument{document->GetModel(), document->context.selection, document->context,
                                    mode == TaskMode::kDeferCancel ? std::function<void()>(cancel) : nullptr};
    try {
      result = task(argument);
    } catch (...) {
      // A task that throws may already have changed the model, so the scene is brought up to date
      // before the exception goes on.
      SynchronizeScene(SyncReason::kAfterEdit);
      throw;
    }
    // A failed synchronisation replaces the task's own result, even a successful one, and carries
    // the last reported error as its message.
    if (!SynchronizeScene(SyncReason::kAfterEdit)) {
      return std::unexpected(Error(document::DocumentError::kSyncFailed, last_error));
    }
  }
  return result;
}

// Needs document access rather than edit access, so reading works while the scene is stale. No
// cancel function is given and no synchronisation follows, so the task must leave the model
// unchanged.
document::TaskResult DocumentSession::Data::RunReadTask(const document::Task& task) {
  if (std::this_thread::get_id() != owner_thread) {
    return std::unexpected(Error(document::DocumentError::kUnavailable, "Document task requires the owning thread"));
  }
  if (auto access = CheckAccess(AccessLevel::kDocument); !access) return access;
  FlagScope running(task_running);
  document::DocumentTask argument{document->GetModel(), document->context.selection, document->context, nullptr};
  return task(argument);
}

// The view's camera is encoded along with the model, so the bytes also depend on where the user is
// looking.
std::expected<std::vector<uint8_t>, document::DocumentError> DocumentSession::Data::EncodeProject() {
  if (auto access = CheckAccess(AccessLevel::kDocument); !access) return std::unexpected(access.error());
  auto bytes = model::project::EncodeProject(document->GetModel(), view.GetCamera());
  if (!bytes) return std::unexpected(Error(document::DocumentError::kFailed, std::move(bytes.error())));
  return std::move(*bytes);
}

void DocumentSession::Data::ReportError(std::string message) {
  // Logged before the move on the next line empties the message.
  spdlog::error("{}", message);
  last_error = std::move(message);
  ++error_count;
}

// Tools get a document only when one is available and the selection and path bind to its model.
// Otherwise, for instance while a task runs or before initialization, the context holds just the
// view.
tools::ToolContext DocumentSession::Data::MakeToolContext() {
  tools::ToolContext context{view, std::nullopt};
  if (GetAvailability().document_available) {
    tools::EditContext& edit = document->context;
    if (BindsToolDocument(document->GetModel(), edit.selection, edit.path)) {
      context.document.emplace(tools::ToolDocument{document->GetModel(), edit.selection, edit, edit.path});
    }
  }
  return context;
}

void DocumentSession::Data::ResetInputGesture() {
  input_router.ResetGesture();
  click_tracker.Reset();
}

// Besides the tool, this resets the context menu, the gesture and the outcome. Callers that report
// a change must therefore set their outcome flags after this call.
void DocumentSession::Data::CancelActiveTool(tools::CancelReason reason) {
  tools::ToolContext context = MakeToolContext();
  tools.Cancel(context, reason);
  context_menu.reset();
  ResetInputGesture();
  outcome = InputOutcome();
}

// Turns the bool from SynchronizeScene into a result that RunEdit can return. The text is
// last_error, the message of the latest reported failure.
document::TaskResult DocumentSession::Data::SynchronizeAfterEdit() {
  if (SynchronizeScene(SyncReason::kAfterEdit)) return {};
  return std::unexpected(Error(document::DocumentError::kSyncFailed, last_error));
}

document::TaskResult DocumentSession::Data::SelectTool(tools::ToolKind kind) {
  // The Sun tool toggles: choosing it again goes back to Select.
  if (kind == tools::ToolKind::kSun && tools.CurrentKind() == tools::ToolKind::kSun) kind = tools::ToolKind::kSelect;
  // An unregistered kind is refused before the current tool is touched. The gesture and the old
  // tool error are cleared only once the new tool is selected.
  if (tools.FindEntry(kind) == nullptr) {
    return std::unexpected(Error(document::DocumentError::kRejected, "Tool is not registered"));
  }
  tools::ToolContext context = MakeToolContext();
  if (auto selected = tools.Select(context, kind); !selected) {
    return std::unexpected(Error(document::DocumentError::kRejected, selected.error().message));
  }
  ResetInputGesture();
  tool_error.clear();
  return {};
}

// The entry must hold a snapshot, as it is dereferenced without a test.
document::TaskResult DocumentSession::Data::PasteSnapshot(const ClipboardEntry& entry) {
  return StartPlacementAt(*entry.snapshot, entry.transform, tools::PlacementRequest{});
}

// Holding the shared pointer by value keeps the snapshot alive for the whole call, since
// StartPlacementAt takes it by reference.
document::TaskResult DocumentSession::Data::StartPlacement(std::shared_ptr<const model::EntitySnapshot> snapshot,
                                                           PlacementRequest request) {
  tools::PlacementRequest placement{request.reference_point, std::move(request.operation_name),
                                    std::move(request.prompt), request.use};
  return StartPlacementAt(*snapshot, {}, std::move(placement));
}

document::TaskResult DocumentSession::Data::StartPlacementAt(const model::EntitySnapshot& snapshot,
                                                             const cgmath::Affine3<double>& base,
                                                             tools::PlacementRequest request) {
  if (auto access = CheckAccess(AccessLevel::kEdit); !access) return access;
  tools::ToolContext context = MakeToolContext();
  // Placement starts from the router's current pointer. The gesture is reset whether or not the
  // start succeeds, unlike in SelectTool.
  auto started = StartPasteTool(tools, context, snapshot, base, input_router.pointer, std::move(request));
  ResetInputGesture();
  if (!started) return std::unexpected(Error(document::DocumentError::kRejected, started.error().message));
  return {};
}

document::TaskResult DocumentSession::Data::BeginImport(const std::filesystem::path& path,
                                                        const ImportOptions& options) {
  if (auto access = CheckAccess(AccessLevel::kEdit); !access) return access;
  // The import must start before anything is cancelled: if Begin fails, the active tool and the
  // component request stay as they were.
  if (auto begun = import_placement.Begin(path, options, document->GetModel(), document->context.path); !begun) {
    return begun;
  }
  usage.NoteImportStarted(path);
  CancelActiveTool(tools::CancelReason::kFocusLost);
  edit_state.ClearComponentRequest();
  return {};
}

void DocumentSession::Data::InstallImport(ImportResult result) {
  // A finished import is dropped quietly if the session can no longer be edited. A failed one gets
  // past this test, so its error can be reported below.
  if (result && !GetAvailability().editable) return;
  // Place must return an error for a failed result, because the code after this block dereferences
  // the result.
  if (auto placed = import_placement.Place(result, *this); !placed) {
    ReportError(std::move(placed.error()));
    return;
  }
  usage.CountPlacedImport();
  if (!result->prepared_meshes.empty() || !result->prepared_geometries.empty()) {
    scene_sync.SetPreparedMeshes(result->snapshot, std::move(result->prepared_meshes),
                                 std::move(result->prepared_geometries));
  }
  // Must come after SetPreparedMeshes: if Paste isn't the current tool by now, this drops the
  // prepared meshes again at once.
  AfterViewportEvent();
}

// Does nothing while the Paste tool is active. Once another tool is current, the placement is
// finished and its prepared meshes are released.
void DocumentSession::Data::AfterViewportEvent() {
  if (tools.CurrentKind() == tools::ToolKind::kPaste) return;
  if (import_placement.IsPlacing()) (void)import_placement.FinishPlacing();
  scene_sync.DropPreparedMeshes();
}

void DocumentSession::Data::LeaveContext() {
  if (!GetAvailability().editable) return;
  auto parent = document->context.path.GetParent();
  // At the top level there is no parent, so the call ends before the tool is cancelled.
  if (!parent) return;
  CancelActiveTool(tools::CancelReason::kFocusLost);
  navigation.SetContext(document->context, view, std::move(*parent));
}

document::TaskResult DocumentSession::Data::EnterContext(const model::InstancePath& path, NavigationMode mode,
                                                         OutlinerSelectionMode selection_mode) {
  if (auto access = CheckAccess(AccessLevel::kEdit); !access) return access;
  model::Model& model = document->GetModel();
  // The address is prepared before the cancel, so a bad path or an unchanged context returns with
  // the active tool still running.
  auto address = ContextNavigation::PrepareNavigation(model, document->context, view, path, mode, selection_mode);
  if (!address) return std::unexpected(std::move(address.error()));
  if (address->unchanged) return {};
  CancelActiveTool(tools::CancelReason::kFocusLost);
  // Resolved only after the cancel, because ending a tool can alter the model, and what the
  // address resolves to must belong to the model as it is now.
  auto resolved = ResolveNavigationAddress(model, *address);
  if (!resolved) {
    // The cancel above may have changed the model, so even this failure goes through RunEdit to
    // synchronise the scene.
    return RunEdit(*this, outcome, std::unexpected(Error(document::DocumentError::kFailed, resolved.error().message)),
                   false);
  }
  document::TaskResult navigated =
      navigation.Navigate(document->context, model, view, std::move(*resolved), *address, selection_mode);
  // Entering a context ends in the Select tool; outliner navigation skips this. If Select is
  // refused, the navigation already done isn't undone, but the call reports the error.
  if (navigated && mode == NavigationMode::kEnter) {
    tools::ToolContext context = MakeToolContext();
    if (auto selected = tools.Select(context, tools::ToolKind::kSelect); !selected) {
      navigated = std::unexpected(Error(document::DocumentError::kRejected, selected.error().message));
    }
  }
  return RunEdit(*this, outcome, std::move(navigated), false);
}

document::TaskResult DocumentSession::Data::AlignViewToSection() {
  const auto plane = SelectedSectionPlane(document->context.selection);
  if (!plane) return std::unexpected(Error(document::DocumentError::kFailed, "Select one section plane"));
  // Stopped before aligning, or the next camera tick could move the camera away from the plane
  // again.
  camera_control.Stop();
  AlignCameraToSectionPlane(view.GetCamera(), *plane, document->context.path);
  outcome.changed = true;
  return {};
}

// Clears what refers to the previous document: plugin state, camera control, paint's model,
// navigation, gesture and outcome. Display flags are reset separately, when SynchronizeScene sees
// a new model serial.
void DocumentSession::Data::ResetForNewDocument() {
  plugin_state.ResetForDocument();
  camera_control.Forget();
  edit_state.paint.ForgetModel();
  navigation = ContextNavigation();
  ResetInputGesture();
  outcome = InputOutcome();
}

}  // namespace application
