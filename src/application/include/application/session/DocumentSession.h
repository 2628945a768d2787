// The one object through which the program reaches the open document: it owns the document with its editing
// context and selection, the view and its camera control, the document lifecycle and the scene synchronisation,
// and runs every document task on the thread that created it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "application/actions/SessionAction.h"
#include "application/camera/CameraControl.h"
#include "application/camera/CameraFraming.h"
#include "application/camera/ViewportFraming.h"
#include "application/document/DocumentLifecycle.h"
#include "application/document/TaskHost.h"
#include "application/input/ViewportEvent.h"
#include "application/plugins/PluginSessionState.h"
#include "application/presentation/ViewportCursor.h"
#include "application/scenes/ScenePresenter.h"
#include "application/session/InputOutcome.h"
#include "application/session/UsageCounters.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/BBox3.h"
#include "tools/ToolKind.h"

namespace tools {
class Selection;
}
namespace model {
class Model;
}

namespace application {

struct PresentationState;
struct SessionFrame;

class DocumentSession final : public document::TaskHost {
 public:
  explicit DocumentSession(ScenePresenter& presenter);
  ~DocumentSession() override;
  DocumentSession(const DocumentSession&) = delete;
  DocumentSession& operator=(const DocumentSession&) = delete;

  // Creates the first, empty document in the new-document units. Code 0 when already initialized.
  document::TaskResult Initialize();
  void Shutdown();
  // Once per frame: viewport size, camera glides, a finished load, then the scene's catch-up with the model.
  void Update(int32_t framebuffer_width, int32_t framebuffer_height, float pixel_scale);
  // Every event the interface lets through to the viewport, with the interface's capture flags.
  void HandleViewportEvent(const ViewportEvent& event, uint16_t capture, int32_t framebuffer_width,
                           int32_t framebuffer_height, float pixel_scale);
  // Checks the action's access level, then carries it out.
  document::TaskResult Apply(const SessionAction& action);
  // The presentation with the viewport's overlays of this frame.
  SessionFrame BuildFrame();
  PresentationState BuildPresentation();

  // Logs the message and shows it in the status line.
  void ReportError(std::string message);
  uint64_t GetErrorCount() const;

  document::TaskResult RunEditTask(const document::Task& task) override;
  document::TaskResult RunReadTask(const document::Task& task) override;
  document::TaskResult RunEditTaskKeepTool(const document::Task& task) override;
  document::TaskResult RunEditTaskDeferCancel(const document::Task& task) override;

  // Opening waits behind unsaved changes until ResolvePendingReplacement.
  document::TaskResult OpenDocument(const std::filesystem::path& path);
  // The recovery file is loaded; the document then carries `document_path` and starts modified.
  document::TaskResult OpenRecoveredDocument(const std::filesystem::path& file,
                                             const std::filesystem::path& document_path);
  // The session keeps its own copy of the bytes while they load.
  document::TaskResult OpenSample(std::span<const uint8_t> project, const std::filesystem::path& name);
  document::TaskResult ResolvePendingReplacement(bool proceed);
  bool HasPendingReplacement() const;
  void SetNewDocumentUnits(const units::UnitSettings& units);
  void SetNewDocumentUnitsProvider(DocumentLifecycle::UnitsProvider provider);
  LoadState GetLoadState() const;
  // A load or an import runs.
  bool IsBusy() const;
  // An import's file is being read; nothing on screen changes with it until it ends.
  bool IsImporting() const;
  std::string GetBusyFileName() const;
  document::TaskResult ImportFile(const std::filesystem::path& path, const ImportOptions& options);
  // Called from the import's own thread once its result waits for the next Update.
  void SetImportFinishedNotice(std::function<void()> notice);

  // The project bytes of the open model with the view camera; the active tool is left alone.
  std::expected<std::vector<uint8_t>, document::DocumentError> EncodeProject();
  // ".qrvl" is appended to a name without an extension; other extensions are refused. The old file stays whole
  // when writing fails.
  document::TaskResult SaveAs(const std::filesystem::path& path);
  void RecordSavedPath(const std::filesystem::path& path);
  bool HasUnsavedChanges() const;

  // A document must be open.
  model::Model& GetModel();
  tools::Selection& GetSelection();
  std::filesystem::path GetDocumentPath() const;
  std::filesystem::path GetOpenedPath() const;
  std::string GetDocumentFileName() const;
  bool IsDocumentAvailable() const;
  bool IsDocumentEditable() const;

  InputOutcome GetInputOutcome() const;
  void ClearInputOutcome();

  camera::Camera GetCamera() const;
  // Code 4 for a camera the view cannot use.
  document::TaskResult SetCamera(const camera::Camera& camera);
  // Always a straight glide, whatever the scene transition; code 4 as CameraControl::GlideTo says.
  document::TaskResult GlideToCamera(const camera::Camera& camera, double glide_seconds);
  document::TaskResult FrameView(const FramingRequest& request);
  // A document must be open.
  std::optional<cgmath::BBox3<double>> GetSelectionBounds() const;
  void SetViewportRect(std::optional<ViewportRect> rect);
  ViewportRect GetViewportRect() const;
  cgmath::Size<int32_t> GetViewportSize() const;
  void SetClock(CameraControl::Clock clock);

  tools::ToolKind GetActiveToolKind() const;
  tools::ToolKind CurrentToolKind() const;
  tools::ToolKind DefaultToolKind() const { return tools::ToolKind::kSelect; }
  // The cursor the viewport shows; none when the pointer is elsewhere or the current tool does not snap there.
  std::optional<ViewportCursor> GetViewportCursor();
  bool WantsEveryPointerMove() const;
  UsageCounters GetUsageCounters() const;

  // Plugin tools and the plugins' viewport drawings, exchanged with the plugin coordinator once per frame.
  std::expected<tools::ToolKind, document::DocumentError> RegisterPluginTool(std::string plugin_id, std::string tool_id,
                                                                             std::string title, bool snap);
  void UnregisterPluginTool(tools::ToolKind kind);
  std::vector<plugincontract::PluginToolEvents> TakePluginToolEvents();
  void SetPluginToolState(std::string_view plugin_id, std::string_view tool_id, plugincontract::PluginToolState state);
  void SetPluginViewports(std::span<const PluginViewportInput> inputs);
  std::vector<PluginItemDeletion> TakeDeletedPluginItems();
  std::vector<SelectedPluginItem> GetSelectedPluginItems() const;
  void SetPluginImageLoader(PluginImageResolver resolver);

  struct Data;

 private:
  std::unique_ptr<Data> data_;
};

}  // namespace application
