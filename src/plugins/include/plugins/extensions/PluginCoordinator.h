// Stands between the program and the plugin host: loads the plugins once, gives the host its chance each frame
// (timers, change notifications, the plugins' own file dialogs, camera and tool requests), turns the interface's
// plugin actions into host calls at the right moment, and keeps what the interface shows of the plugins. Every host
// call that runs plugin code gets the options of a fresh run scope with a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "application/actions/Action.h"
#include "application/extensions/PluginPresentation.h"
#include "application/extensions/PluginSurfaceEntry.h"
#include "foundation/camera/Camera.h"
#include "plugins/extensions/RunScope.h"
#include "plugins/host/PluginPackage.h"
#include "plugins/host/PluginRecord.h"
#include "scripting/Runtime.h"
#include "tools/ToolKind.h"

namespace application {
class DocumentSession;
struct PresentationState;
}  // namespace application

namespace plugins {
class PluginHost;
}

namespace extensions {

// 0 and 1 a plugin's own dialogs, 2 and 3 a plugin file format's, 4 the package to install.
enum class PluginDialogKind : int32_t { kOpenFile = 0, kSaveFile = 1, kImportFile = 2, kExportFile = 3, kInstall = 4 };

struct PluginDialogRequest {
  PluginDialogKind kind = PluginDialogKind::kOpenFile;
  std::string title;
  // In the file dialog's filter syntax; empty for no filter.
  std::string filter;
  std::filesystem::path default_path;
  friend bool operator==(const PluginDialogRequest&, const PluginDialogRequest&) = default;
};

struct PluginCoordinatorHooks {
  RunScopeFactory make_run_scope;
  // Whether the dialog was opened; false offers it again on a later frame.
  std::function<bool(PluginDialogRequest)> show_dialog;
  std::function<std::chrono::steady_clock::time_point()> now;
};

// Work the interface asked for that runs plugin code, held until the next Update.
struct RunCommandOperation {
  std::string plugin_id;
  std::string command_id;
};
struct SetEnabledOperation {
  std::string plugin_id;
  bool enabled = true;
};
struct SetPermissionsOperation {
  std::string plugin_id;
  bool granted = false;
};
struct SetSurfaceOpenOperation {
  std::string plugin_id;
  std::string surface_id;
  bool open = false;
};
struct ConfirmInstallOperation {
  bool accept = false;
};
using PendingPluginOperation = std::variant<RunCommandOperation, SetEnabledOperation, SetPermissionsOperation,
                                            SetSurfaceOpenOperation, ConfirmInstallOperation>;

// An import or export through a plugin's file format: parked while its dialog is open (no file yet), then queued.
struct FormatRun {
  plugins::PluginOrigin origin;
  std::string format_id;
  bool exporting = false;
  std::filesystem::path file;
  friend bool operator==(const FormatRun&, const FormatRun&) = default;
};

// A camera glide a plugin asked for, stepped every frame until it arrives or somebody else moves the camera.
struct CameraMove {
  camera::Camera from;
  camera::Camera to;
  std::chrono::steady_clock::time_point start;
  int64_t duration_ms = 0;  // greater than 0
  camera::Camera last_applied;
  plugins::PluginOrigin origin;
};

// The one filter of a file format, such as "STL mesh{.stl,.STL}": the name without ",", "{" and "}", then the
// extensions with their dots.
std::string BuildFormatFilter(std::string name, const std::vector<std::string>& extensions);

// What the interface shows of one plugin, from its status in the host.
PluginPresentation MakePluginPresentation(const plugins::PluginStatus& status);

class PluginCoordinator {
 public:
  // The host and the session outlive the coordinator. An empty plugins folder reads no installed plugins.
  PluginCoordinator(plugins::PluginHost& host, application::DocumentSession& session,
                    std::filesystem::path plugins_folder, PluginCoordinatorHooks hooks);
  PluginCoordinator(const PluginCoordinator&) = delete;
  PluginCoordinator& operator=(const PluginCoordinator&) = delete;
  ~PluginCoordinator();

  // Loads the built-in and installed plugins, once; later calls do nothing.
  void Load();
  bool IsLoaded() const { return loaded_; }
  // Every frame, also before Load: the frame budget, the camera glide, and what the plugins see of the view.
  void UpdateView();
  // Every frame, after the program's own scripts.
  void Update();
  // Seconds until a plugin's timer is due, so that a window resting for input wakes for it (infinity: none).
  [[nodiscard]] double SecondsUntilTimer() const;
  void FillPresentation(application::PresentationState& state);
  // One plugin action (application::IsPluginAction) the interface returned; never runs plugin code itself.
  void Apply(const application::Action& action);
  // The answer to a dialog of one of the plugin dialog kinds; no path: cancelled.
  void CompleteDialog(PluginDialogKind kind, std::optional<std::filesystem::path> path);
  // Offers the file dialog of a plugin's importer or exporter and parks the run until the dialog is answered.
  void RequestFormatDialog(const application::RequestPluginFormatAction& action);
  // Queues an import of the file when a plugin imports its extension; false when none does.
  bool ImportFile(const std::filesystem::path& path);
  // The run whose dialog is open, and the runs waiting for the document, oldest first.
  const std::optional<FormatRun>& ParkedFormatRun() const { return format_dialog_; }
  const std::deque<FormatRun>& QueuedFormatRuns() const { return format_runs_; }
  // Reads the chosen package; it waits for the user's answer, or the reason it can't be installed is reported.
  void PrepareInstall(const std::filesystem::path& path);
  // What the confirmation shows while a package waits.
  std::optional<InstallPrompt> GetInstallPrompt() const;

 private:
  void RunPendingOperations();
  // Installs the waiting package when accepted; drops it either way.
  scripting::RunResult ConfirmInstall(bool accept, const scripting::RunOptions& options);
  // Hands finished network requests to the plugins that sent them.
  void PollRequests();
  void RunFormatQueue();
  void CompletePluginDialog();
  void ShowPluginDialog();
  void NotifyChanges();
  // Restarts the installed plugins whose files changed, while the user wants that.
  void ReloadChangedPlugins();
  void ApplyCameraRequest();
  void StepCameraMove();
  void ApplyToolRequest();
  // Plugin tools and viewport drawings (CoordinatorTools.cpp).
  void SyncPluginTools(std::span<const plugins::PluginStatus> statuses);
  void DeliverToolEvents();
  void DeliverDeletedItems();
  void UpdateOverlays();
  // The registered kind of the plugin's tool, when `command_id` names one.
  std::optional<tools::ToolKind> PluginToolKind(const std::string& plugin_id, const std::string& command_id) const;
  void MarkActivePluginTools(std::vector<PluginPresentation>& presentations) const;
  void RefreshPresentations();
  void LogOnce(const std::string& warning);
  std::unique_ptr<RunScope> MakeScope(int64_t milliseconds) const;
  void HandViewToHost();
  bool Busy() const;
  // The surfaces' draws with the user's widget input, then the entries the interface draws.
  void DrawSurfaces();
  void CollectSurfaceEntries(const plugins::PluginStatus& status, std::set<std::string, std::less<>>& seen);
  // Attaches the plugin's images to the image widgets, depth first through the children.
  void ResolveWidgetImages(std::string_view plugin_id, plugincontract::PluginWidgetList& widgets) const;

  // A surface's widget tree with its images attached, and what it was made from.
  struct WidgetCacheEntry {
    std::shared_ptr<const plugincontract::PluginWidgetList> source;
    uint64_t drawing_revision = 0;
    std::shared_ptr<const plugincontract::PluginWidgetList> resolved;
  };

  plugins::PluginHost& host_;
  application::DocumentSession& session_;
  std::filesystem::path plugins_folder_;
  PluginCoordinatorHooks hooks_;
  bool loaded_ = false;
  bool dirty_ = false;
  std::deque<PendingPluginOperation> pending_;
  // The package the user chose, until the confirmation is answered.
  std::optional<plugins::PluginPackage> install_candidate_;
  std::vector<PluginPresentation> presentations_;
  std::optional<CameraMove> camera_move_;
  std::optional<plugins::PluginFileDialog> dialog_request_;
  bool dialog_shown_ = false;
  // Outer: the dialog was answered; inner: a file was chosen.
  std::optional<std::optional<std::filesystem::path>> dialog_answer_;
  std::optional<FormatRun> format_dialog_;
  std::deque<FormatRun> format_runs_;
  std::set<std::string, std::less<>> logged_warnings_;
  std::string last_message_;
  // A plugin tool as the session registered it, for the plugin start it was made for.
  struct RegisteredTool {
    tools::ToolKind kind;
    uint64_t generation = 0;
  };
  // By (plugin id, tool id).
  std::map<std::pair<std::string, std::string>, RegisteredTool> plugin_tools_;
  // Something the active plugin tool shows may have changed: it gets an empty event list to draw again.
  bool tool_refresh_ = false;
  uint64_t message_count_ = 0;
  // The user's widget changes in arrival order, until the next draw takes them.
  std::vector<application::PluginUiInputAction> widget_input_;
  std::vector<SurfaceEntry> surface_entries_;
  // By surface key: the plugin id, "/" and the surface id.
  std::map<std::string, WidgetCacheEntry, std::less<>> widget_cache_;
  // Never pruned, so an error is logged only when it changes.
  std::map<std::string, std::string, std::less<>> last_surface_errors_;
};

}  // namespace extensions
