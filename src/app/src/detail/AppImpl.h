// The App's members, in the order of their construction, and the steps its callbacks share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AnimationRecorder.h"
#include "app/App.h"
#include "app/FrameRest.h"
#include "app/HostContext.h"
#include "app/HostServices.h"
#include "app/HostState.h"
#include "app/McpBridge.h"
#include "app/PointerMoveSlot.h"
#include "app/PreferencesStore.h"
#include "app/RendererPresenter.h"
#include "app/SaveWorkflow.h"
#include "app/ScriptRuns.h"
#include "app/SessionRecoveryDocument.h"
#include "app/SessionSaveHost.h"
#include "application/materials/MaterialLibrary.h"
#include "application/presentation/PresentationState.h"
#include "application/session/DocumentSession.h"
#include "drawing/FrameSnapshot.h"
#include "gui/Gui.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginHost.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"
#include "services/analytics/AnalyticsClient.h"
#include "services/recovery/RecoveryFiles.h"

namespace app {

// The interface's file dialogs and theme, and the window's quit requests, for the App's decisions.
class WindowServices final : public HostServices {
 public:
  explicit WindowServices(gui::Gui& gui) : gui_(&gui) {}
  bool OpenFileDialog(gui::FileDialogRequest request) override;
  void ShowImportOptions(std::filesystem::path path, application::ImportFormat format) override;
  void SetSystemTheme(bool light) override;
  void RequestQuit() override;
  void Quit() override;

 private:
  gui::Gui* gui_;
};

// One frame's record, from the interface's draw to the captures and actions after the window pass.
struct GuiFrame {
  application::PresentationState presentation;
  drawing::FrameSnapshot view;
  std::vector<application::Action> actions;
  // A copy of the snapshot queue's head when this frame serves it.
  std::optional<QueuedSnapshot> snapshot;
  // The snapshot shows the interface, which is then drawn into it rather than into the window.
  bool interface_offscreen = false;
  // The workspace with its interface is captured for the feedback window.
  bool feedback_capture = false;
  // What the automation bridge answers and captures in this frame.
  McpBridge::FrameCaptures automation;
};

struct App::Impl {
  explicit Impl(AppOptions app_options);

  bool IsBusy() const { return pending_model_path.has_value() || session.IsBusy(); }
  void ReportError(std::string message) { session.ReportError(std::move(message)); }

  // Start-up steps.
  // Returns what the preferences file held, for the services started later.
  preferences::UserPreferences ApplyStartupPreferences(const std::filesystem::path& data_folder);
  void StartServices(const std::filesystem::path& data_folder, const preferences::UserPreferences& stored);

  // Frame steps.
  GuiFrame RunGuiFrame(int32_t width, int32_t height, float pixel_scale);
  void DrawWindow(const GuiFrame& frame);
  bool RenderSnapshot(const GuiFrame& frame);
  void ProcessSnapshot(const GuiFrame& frame, bool rendered);
  void ProcessFeedbackCapture(const GuiFrame& frame, bool rendered);
  void CaptureAnimationFrame(const GuiFrame& frame);
  void CheckCommandLineModel();
  // Returns whether a dialog finished.
  bool CompleteFileDialog();
  // The plugins' view and loading, the start-up script, a script file waiting to run, the console's queued inputs,
  // then the plugins' frame work, in that order.
  void PollScripts();
  void RunStartupScript();
  // Recovery's offer, the welcome screen that waits for it, and the recovery copy of this frame.
  void RunRecoverySteps();
  // Seconds until work falls due that no input brings: the recovery copy, a plugin's timer.
  [[nodiscard]] double SecondsUntilDeadline() const;
  void ReportMilestones();
  void RunAgentScript();
  // Makes the plugin host over the started runtime, and the coordinator that drives it.
  void StartPlugins(const std::filesystem::path& data_folder, bool has_data_folder);
  bool OpenPluginDialog(const extensions::PluginDialogRequest& request);

  // Events; synthetic ones come from automation clients.
  void HandleEvent(const platform::WindowEvent& event, bool synthetic = false);
  bool GuardQuit();
  void ReleaseInput();
  void UpdateCursor();

  AppOptions options;
  render::Renderer renderer;
  RendererPresenter presenter{renderer};
  application::DocumentSession session{presenter};
  // The Materials panel's library; it outlives the interface that browses it. Null without a library source.
  std::unique_ptr<application::MaterialLibrary> material_library;
  gui::Gui gui;
  AnimationRecorder recorder{session};
  // The scripting runtime and its console, and the plugins that run in it; the coordinator goes before the host.
  ScriptRuns scripts;
  std::unique_ptr<plugins::PluginHost> plugin_host;
  std::unique_ptr<extensions::PluginCoordinator> plugin_coordinator;
  SessionRecoveryDocument recovery_document{session};
  recovery::RecoveryFiles recovery{recovery_document, [this](std::vector<recovery::RecoveryListItem> entries) {
                                     gui.ShowRecoveryEntries(std::move(entries));
                                   }};
  std::unique_ptr<analytics::AnalyticsClient> analytics;
  // The welcome screen is offered once recovery had its chance, unless that listed something.
  bool welcome_pending = false;
  render::SnapshotTarget snapshot_target;
  HostState state;
  PointerMoveSlot stored_move;
  McpBridge mcp{session, gui, snapshot_target, [this](const platform::WindowEvent& event) { HandleEvent(event, true); },
                [this](const std::filesystem::path& path) { RememberFolderOf(state, path); }};
  std::optional<std::filesystem::path> pending_model_path;
  // The command-line model was handed to the session; its load is watched until it ends.
  bool watching_model_load = false;
  std::string window_title = "Quarvel";
  bool gui_drawn = false;
  // Frames to draw before the window may rest; the first ones lay the interface out.
  int frames_owed = kFramesAfterInput;
  // The last frame's camera glided or its scenes played: the next frame shows a different view.
  bool camera_moved = false;
  // Steady nanoseconds until which the last frame let the loop rest; 0 when a frame was due after it.
  int64_t rest_until_ns = 0;
  // Steady nanoseconds when the first of the frames kept since the last drawn one started; 0 before it.
  int64_t keeping_since_ns = 0;
  bool exit_with_failure = false;
  // The --run-script file was taken up; it runs at most once.
  bool startup_script_started = false;
  bool graphics_ready = false;
  bool initialized = false;
  PreferencesStore preferences;
  WindowServices services{gui};
  SessionSaveHost save_host{session, state, services, &recovery};
  SaveWorkflow save_workflow{save_host};
  HostContext context{session, save_workflow, preferences, state, services, recorder, &scripts, &recovery};
};

}  // namespace app
