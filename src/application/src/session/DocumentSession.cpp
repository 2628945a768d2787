// The session facade: constructing it and forwarding actions, tasks, document opening and queries to its state.
#include "application/session/DocumentSession.h"

#include <utility>

#include "application/camera/CameraValidation.h"
#include "application/presentation/PresentationText.h"
#include "application/selection/SelectionQueries.h"
#include "application/session/UsageCounters.h"
#include "detail/SessionData.h"
#include "model/project/ProjectFiles.h"
#include "tools/Selection.h"
#include "tools/Tool.h"

namespace application {

// Gives the application one entry point to an open document and passes nearly every call on to the
// state object it owns. Edits, reads, opening, importing and saving report failure through their
// result. Several getters return an empty value when there is no document, but those for the
// model, the selection and its bounds use the document directly and need one to exist. Camera
// changes go either straight to the view or through the camera control, which moves over time.
DocumentSession::DocumentSession(ScenePresenter& presenter) : data_(std::make_unique<Data>(presenter)) {}

DocumentSession::~DocumentSession() = default;

document::TaskResult DocumentSession::Apply(const SessionAction& action) {
  return data_->Apply(action);
}

void DocumentSession::ReportError(std::string message) {
  data_->ReportError(std::move(message));
}

uint64_t DocumentSession::GetErrorCount() const {
  return data_->error_count;
}

// The edit variants differ only in the mode handed to RunTask, which settles what becomes of the
// active tool. Read tasks take a path of their own, without a mode.
document::TaskResult DocumentSession::RunEditTask(const document::Task& task) {
  return data_->RunTask(task, TaskMode::kCancelTool);
}

document::TaskResult DocumentSession::RunReadTask(const document::Task& task) {
  return data_->RunReadTask(task);
}

document::TaskResult DocumentSession::RunEditTaskKeepTool(const document::Task& task) {
  return data_->RunTask(task, TaskMode::kKeepTool);
}

document::TaskResult DocumentSession::RunEditTaskDeferCancel(const document::Task& task) {
  return data_->RunTask(task, TaskMode::kDeferCancel);
}

// No separate document path is given, unlike for a recovered document, whose contents come from
// one file while another path is passed along as the document's.
document::TaskResult DocumentSession::OpenDocument(const std::filesystem::path& path) {
  Data& data = *data_;
  return data.lifecycle.RequestOpen(path, std::nullopt, data.GetAvailability(), data.MakeReplacementContext(), data);
}

document::TaskResult DocumentSession::OpenRecoveredDocument(const std::filesystem::path& file,
                                                            const std::filesystem::path& document_path) {
  Data& data = *data_;
  return data.lifecycle.RequestOpen(file, document_path, data.GetAvailability(), data.MakeReplacementContext(), data);
}

document::TaskResult DocumentSession::OpenSample(std::span<const uint8_t> project, const std::filesystem::path& name) {
  Data& data = *data_;
  return data.lifecycle.RequestOpenBytes(project, name, data.GetAvailability(), data.MakeReplacementContext(), data);
}

// Answers a replacement that an open request left waiting. Availability and context are gathered
// anew here, since the session may have changed since the request.
document::TaskResult DocumentSession::ResolvePendingReplacement(bool proceed) {
  Data& data = *data_;
  return data.lifecycle.ResolvePendingReplacement(proceed, data.GetAvailability(), data.MakeReplacementContext(), data);
}

bool DocumentSession::HasPendingReplacement() const {
  return data_->lifecycle.HasPendingReplacement();
}

void DocumentSession::SetNewDocumentUnits(const units::UnitSettings& units) {
  (void)data_->lifecycle.SetNewDocumentUnits(units);
}

void DocumentSession::SetNewDocumentUnitsProvider(DocumentLifecycle::UnitsProvider provider) {
  data_->lifecycle.SetNewDocumentUnitsProvider(std::move(provider));
}

LoadState DocumentSession::GetLoadState() const {
  return data_->lifecycle.GetLoadState();
}

bool DocumentSession::IsBusy() const {
  return data_->IsBusy();
}

bool DocumentSession::IsImporting() const {
  return data_->import_placement.IsRunning();
}

void DocumentSession::SetImportFinishedNotice(std::function<void()> notice) {
  data_->import_placement.SetFinishedNotice(std::move(notice));
}

std::string DocumentSession::GetBusyFileName() const {
  const ImportPlacement& import = data_->import_placement;
  // A running import goes before a loading document, so its name is the one shown. When neither
  // runs, the name comes from whatever loading path the lifecycle holds.
  return FileNameUtf8(import.IsRunning() ? import.GetPath() : data_->lifecycle.GetLoadingPath());
}

document::TaskResult DocumentSession::ImportFile(const std::filesystem::path& path, const ImportOptions& options) {
  return data_->BeginImport(path, options);
}

std::expected<std::vector<uint8_t>, document::DocumentError> DocumentSession::EncodeProject() {
  return data_->EncodeProject();
}

document::TaskResult DocumentSession::SaveAs(const std::filesystem::path& path) {
  auto target = model::project::NormalizeProjectPath(path);
  // The path is normalized first, so a name that cannot be used fails before the tool is
  // cancelled. From here on the normalized path is both written and recorded, not the one passed
  // in.
  if (!target) {
    return std::unexpected(document::DocumentError{document::DocumentError::kFailed, std::move(target.error())});
  }
  // Must come before the document pointer is used below.
  if (auto access = data_->CheckAccess(AccessLevel::kDocument); !access) return access;
  // The tool is cancelled before the model is written, and it is not started again if writing
  // fails.
  data_->CancelActiveTool(tools::CancelReason::kFocusLost);
  if (auto saved = model::project::SaveProjectFile(*target, data_->document->GetModel(), data_->view.GetCamera());
      !saved) {
    return std::unexpected(document::DocumentError{document::DocumentError::kFailed, std::move(saved.error())});
  }
  // Reached only after the file is written. Marking the document saved earlier would hide unsaved
  // changes after a failed write.
  RecordSavedPath(*target);
  data_->usage.CountSave();
  return {};
}

void DocumentSession::RecordSavedPath(const std::filesystem::path& path) {
  // Does nothing without a document, so it can also be called when none is open.
  if (data_->document) data_->document->document.MarkSaved(path);
}

bool DocumentSession::HasUnsavedChanges() const {
  return data_->document && data_->document->document.IsModified();
}

// Requires an open document: the pointer is used without a test, unlike in the path getters.
model::Model& DocumentSession::GetModel() {
  return data_->document->GetModel();
}

tools::Selection& DocumentSession::GetSelection() {
  return data_->document->context.selection;
}

std::filesystem::path DocumentSession::GetDocumentPath() const {
  return data_->document ? data_->document->document.GetPath() : std::filesystem::path();
}

std::filesystem::path DocumentSession::GetOpenedPath() const {
  return data_->document ? data_->document->document.GetSourcePath() : std::filesystem::path();
}

// With no document the path is empty, and so is the name.
std::string DocumentSession::GetDocumentFileName() const {
  return GetDocumentPath().filename().string();
}

bool DocumentSession::IsDocumentAvailable() const {
  return data_->GetAvailability().document_available;
}

bool DocumentSession::IsDocumentEditable() const {
  return data_->GetAvailability().editable;
}

InputOutcome DocumentSession::GetInputOutcome() const {
  return data_->outcome;
}

void DocumentSession::ClearInputOutcome() {
  data_->outcome = InputOutcome();
}

camera::Camera DocumentSession::GetCamera() const {
  return data_->view.GetCamera();
}

document::TaskResult DocumentSession::SetCamera(const camera::Camera& camera) {
  // A rejected camera leaves the view's current one untouched.
  if (auto valid = ValidateCamera(camera); !valid) return valid;
  data_->view.GetCamera() = camera;
  return {};
}

document::TaskResult DocumentSession::GlideToCamera(const camera::Camera& camera, double glide_seconds) {
  Data& data = *data_;
  // The glide accepts a missing model, so the camera can move with no document open.
  const model::Model* model = data.document ? &data.document->GetModel() : nullptr;
  if (auto glide = data.camera_control.GlideTo(data.view.GetCamera(), camera, glide_seconds, model); !glide) {
    return glide;
  }
  // Ticks once right away, so the glide does not wait for the next regular tick to begin.
  data.TickCameraControl();
  return {};
}

document::TaskResult DocumentSession::FrameView(const FramingRequest& request) {
  Data& data = *data_;
  const auto& presented = data.scene_sync.PresentedScene();
  const auto size = data.view.GetSize();
  // Before a scene has been presented there are no bounds to pass, and the framing computation
  // then decides whether the request can be met. The visible rectangle goes in beside the full
  // view size, as panels may cover part of the view.
  auto framed =
      ComputeFramingCamera(data.view.GetCamera(), request, presented ? presented->bounds : std::nullopt,
                           {static_cast<float>(size.width), static_cast<float>(size.height)}, data.VisibleRect());
  if (!framed) return std::unexpected(std::move(framed.error()));
  // Framing ends as a glide, so it shares the checks and the first tick with other glides.
  return GlideToCamera(*framed, request.glide_seconds);
}

// Needs an open document. The result is empty when the selection has no bounds.
std::optional<cgmath::BBox3<double>> DocumentSession::GetSelectionBounds() const {
  return SelectionBounds(data_->document->context.selection);
}

void DocumentSession::SetViewportRect(std::optional<ViewportRect> rect) {
  data_->visible_rect = rect;
}

ViewportRect DocumentSession::GetViewportRect() const {
  return data_->VisibleRect();
}

cgmath::Size<int32_t> DocumentSession::GetViewportSize() const {
  return data_->view.GetSize();
}

void DocumentSession::SetClock(CameraControl::Clock clock) {
  data_->camera_control.SetClock(std::move(clock));
}

tools::ToolKind DocumentSession::GetActiveToolKind() const {
  return data_->tools.SelectedKind();
}

tools::ToolKind DocumentSession::CurrentToolKind() const {
  return data_->tools.CurrentKind();
}

std::optional<ViewportCursor> DocumentSession::GetViewportCursor() {
  Data& data = *data_;
  if (!data.initialized) return std::nullopt;
  // The pointer counts as here when it is inside the viewport and the mouse capture bit is clear.
  // A tool that has captured the pointer keeps its cursor even outside, as during a drag over the
  // edge.
  const bool pointer_here = data.input_router.inside && (data.input_router.capture & kCaptureMouse) == 0;
  if (!data.tools.IsPointerCaptured() && !pointer_here) return std::nullopt;
  tools::ToolContext context = data.MakeToolContext();
  // A tool that draws no cursor of its own gives an empty result, leaving the choice to the
  // caller.
  if (!data.tools.CurrentToolUsesCursor(context)) return std::nullopt;
  const tools::ToolKind kind = data.tools.CurrentKind();
  // Shapes other than crosshair and not-allowed fall back to the tool's own cursor, which the
  // caller finds by the tool kind.
  switch (data.tools.CurrentCursorVariant()) {
    case tools::CursorShape::kCrosshair:
      return ViewportCursor{ViewportCursor::Shape::kCrosshair, kind};
    case tools::CursorShape::kNotAllowed:
      return ViewportCursor{ViewportCursor::Shape::kNotAllowed, kind};
    default:
      return ViewportCursor{ViewportCursor::Shape::kTool, kind};
  }
}

bool DocumentSession::WantsEveryPointerMove() const {
  // The tool lookup is skipped until the session is initialized, and a missing tool counts as not
  // wanting every move.
  const tools::Tool* tool = data_->initialized ? data_->tools.FindCurrent() : nullptr;
  return tool != nullptr && tool->WantsEveryPointerMove();
}

// Hands out a copy, so later edits or saves do not change counters the caller already holds.
UsageCounters DocumentSession::GetUsageCounters() const {
  UsageCounters counters;
  counters.edits = data_->usage.edits;
  counters.saves = data_->usage.saves;
  counters.imports = data_->usage.imports;
  counters.last_format = data_->usage.last_format;
  return counters;
}

}  // namespace application
