// The session's state and the work it does on it; the facade forwards here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "application/actions/ActionState.h"
#include "application/camera/CameraControl.h"
#include "application/commands/CommandRegistry.h"
#include "application/document/DocumentLifecycle.h"
#include "application/document/OpenDocumentState.h"
#include "application/imports/ImportPlacement.h"
#include "application/input/ClickTracker.h"
#include "application/input/InputRouter.h"
#include "application/input/ViewportMenu.h"
#include "application/plugins/PluginSessionState.h"
#include "application/presentation/OverlayOccurrences.h"
#include "application/presentation/PresentationCache.h"
#include "application/presentation/PresentationState.h"
#include "application/presentation/SelectionOverlay.h"
#include "application/scenes/SceneSync.h"
#include "application/selection/ContextNavigation.h"
#include "application/selection/SelectionFacts.h"
#include "application/session/DocumentSession.h"
#include "application/session/EditHost.h"
#include "application/session/InputOutcome.h"
#include "application/session/SessionAvailability.h"
#include "application/session/UsageCounters.h"
#include "application/sun/SunPreviewState.h"
#include "application/text3d/DialogPreview.h"
#include "application/text3d/TextOutlineCache.h"
#include "model/SunSettings.h"
#include "tools/PasteTool.h"
#include "tools/ToolContext.h"
#include "tools/Tools.h"
#include "viewport/View.h"

namespace application {

enum class TaskMode { kCancelTool, kKeepTool, kDeferCancel };

// Why the scene is synchronised.
enum class SyncReason : uint32_t { kAfterEdit = 0, kFrame = 1, kNewDocument = 2 };

// The model and revision right after the session's last "Show scene".
struct SceneShowStamp {
  uint64_t serial = 0;
  uint64_t revision = 0;
};

struct DocumentSession::Data final : EditHost, ReplacementHost {
  explicit Data(ScenePresenter& presenter);

  SessionAvailability GetAvailability() const;
  // A document or an import being read.
  bool IsBusy() const;
  document::TaskResult CheckAccess(AccessLevel level) const {
    return application::CheckAccess(level, GetAvailability());
  }
  ReplacementContext MakeReplacementContext();
  ViewportRect VisibleRect() const;

  document::TaskResult RunTask(const document::Task& task, TaskMode mode);
  document::TaskResult RunReadTask(const document::Task& task);
  std::expected<std::vector<uint8_t>, document::DocumentError> EncodeProject();

  // True when the scene is in step with the model.
  bool SynchronizeScene(SyncReason reason);
  void ReportError(std::string message);
  void TickCameraControl();
  // What scene `index` stores, applied to the model as "Show scene" and to the view's section display. Scenes shown
  // one after another with no edit between make one history entry.
  document::TaskResult ApplySceneState(uint64_t index);
  void LeaveContext();
  // Enters `path` as the Enter action (kEnter) or an outliner click (kOutliner) asks.
  document::TaskResult EnterContext(const model::InstancePath& path, NavigationMode mode,
                                    OutlinerSelectionMode selection_mode);
  document::TaskResult AlignViewToSection();
  tools::ToolKind CurrentToolKind() const { return tools.CurrentKind(); }
  // The view, and the open document while it is available and its editing context resolves.
  tools::ToolContext MakeToolContext();
  void ResetInputGesture();

  void HandleViewportEvent(const ViewportEvent& event, uint16_t capture, cgmath::Size<int32_t> framebuffer,
                           float pixel_scale);
  // Drops what a placed import kept once the Paste tool is no longer the one active.
  void AfterViewportEvent();
  void ApplyToolResult(const tools::ToolResult& result);
  void ToolInputFailed(const std::string& message);
  void ApplyClickGesture(const tools::ContextNavigationRequest& click);
  bool SelectElements(std::span<const model::DrawingElement> elements);
  // A right click in the view: makes the selection the menu acts on and opens a new context-menu request.
  document::TaskResult OpenViewportMenu(cgmath::Point2<float> position);
  // Selects the outliner item unless it is selected already, then opens the menu at the position.
  document::TaskResult OpenOutlinerMenu(const model::InstancePath& item, cgmath::Point2<float> position);
  void OpenContextMenuRequest(cgmath::Point2<float> position);
  // Runs the command of the tool whose key was pressed, as the tool bar would.
  void RunToolKey(tools::ToolKind kind);
  PresentationState BuildPresentation();

  document::TaskResult Apply(const SessionAction& action);
  // Starts reading `path` for placing in the active editing context.
  document::TaskResult BeginImport(const std::filesystem::path& path, const ImportOptions& options);
  // Places a finished import, or reports why it failed.
  void InstallImport(ImportResult result);

  // EditHost
  void CancelActiveTool(tools::CancelReason reason) override;
  document::TaskResult SynchronizeAfterEdit() override;
  document::TaskResult SelectTool(tools::ToolKind kind) override;
  document::TaskResult PasteSnapshot(const ClipboardEntry& entry) override;
  document::TaskResult StartPlacement(std::shared_ptr<const model::EntitySnapshot> snapshot,
                                      PlacementRequest request) override;
  // Paste and the other placements: the Paste tool places `snapshot`, carried into the world by `base`.
  document::TaskResult StartPlacementAt(const model::EntitySnapshot& snapshot, const cgmath::Affine3<double>& base,
                                        tools::PlacementRequest request);
  bool ShowsGuides() const override { return view.ShowsGuides(); }
  HiddenDisplay GetHiddenDisplay() const override {
    return HiddenDisplay{view.ShowsHiddenGeometry(), view.ShowsHiddenObjects()};
  }

  // ReplacementHost
  void BeforeReplacement() override { CancelActiveTool(tools::CancelReason::kFocusLost); }
  void ClearComponentRequest() override { edit_state.ClearComponentRequest(); }
  void DropQueuedPluginInput() override { plugin_state.DropQueuedInput(); }
  void ResetForNewDocument() override;

  SceneSync scene_sync;
  viewport::View view;
  std::optional<ViewportRect> visible_rect;
  std::unique_ptr<OpenDocumentState> document;
  SunPreviewState sun_preview;
  // Before the tool manager, which owns the plugin tools that queue into it.
  PluginSessionState plugin_state;
  tools::Tools tools;
  // The tool commands a tool key runs.
  CommandRegistry commands;
  SelectionOverlay selection_overlay;
  OverlayOccurrences overlay_occurrences;
  // What each frame's presentation reads of the selection and the model, kept while they stay the same.
  SelectionFactsCache selection_facts;
  PresentationCache presentation_cache;
  std::optional<DialogPreview> dialog_preview;
  uint64_t dialog_preview_serial = 0;
  TextOutlineCache text_outline_cache;
  ActionState edit_state;
  DocumentLifecycle lifecycle;
  std::string last_error;
  uint64_t error_count = 0;
  uint64_t text_edit_requests = 0;
  std::string tool_error;
  bool initialized = false;
  bool task_running = false;
  bool scene_sync_running = false;
  std::thread::id owner_thread;
  InputOutcome outcome;
  // Closed by every session action that passes its access check and by cancelling the active tool.
  std::optional<ContextMenuRequest> context_menu;
  uint64_t context_menu_serial = 0;
  RouterState input_router;
  ClickTracker click_tracker;
  ContextNavigation navigation;
  CameraControl camera_control;
  std::optional<SceneShowStamp> last_scene_show;
  UsageCounters usage;
  ImportPlacement import_placement;
};

}  // namespace application
