// Every plugin the program knows, built-in or installed, each running in a JavaScript engine of its own. All calls
// come from the application thread; every call into a plugin is one script run of the scripting runtime.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/document/TaskHost.h"
#include "application/plugincontract/PluginToolRecords.h"
#include "plugins/host/DocumentState.h"
#include "plugins/host/PluginDiscovery.h"
#include "plugins/host/PluginExtension.h"
#include "plugins/host/PluginRecord.h"
#include "scripting/RunOptions.h"
#include "scripting/Runtime.h"
#include "scripting/ScriptError.h"

namespace http {
class Fetcher;
}

namespace plugins {

struct PluginPackage;

// The body of one run in a plugin's engine.
using PluginRunBody = std::function<std::optional<scripting::ScriptError>(
    scripting::Engine& engine, scripting::Lease& lease, const scripting::RunOptions& options)>;

// What one pass of change notifications did.
struct ChangeNotification {
  bool notified = false;
  // "{name}: {message}" for each plugin whose call failed, in calling order.
  std::vector<std::string> failures;
};

class PluginHost {
 public:
  // The per-frame calls the host makes on its own are held to this many milliseconds at most.
  static constexpr int64_t kCallTimeLimitMs = 1000;

  // Empty paths: the program has no data directory, and nothing is read or written.
  PluginHost(scripting::Runtime* runtime, std::filesystem::path settings_dir, std::filesystem::path extensions_file,
             std::filesystem::path data_dir);
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;
  ~PluginHost();

  // --- State and statuses -----------------------------------------------------------------------------------------
  std::vector<PluginStatus> Statuses() const;
  void ForEachStatus(const std::function<void(const PluginStatus&)>& visit) const;
  std::optional<std::string> PinnedDigest(std::string_view plugin_id, std::string_view version) const;
  void SetReloadOnChange(bool reload);
  bool ReloadOnChange() const;
  void SetFrameBudget(std::optional<int64_t> milliseconds);
  void StartFrame();
  void SetViewportState(ViewportState viewport);
  // The selected items of the plugins' viewport drawings, in selection order.
  void SetSelectedItems(std::vector<SelectedItem> items);
  void SetLocale(std::string locale);
  void SetNumberFormat(NumberFormat format);
  // The fetcher of the plugins' network requests; without one "network" is not offered and every request is
  // refused. Requests of an earlier fetcher are forgotten.
  void SetFetcher(std::unique_ptr<http::Fetcher> fetcher);
  // The steady clock, in nanoseconds, that timers and the native `now` read; tests give their own.
  void SetClock(std::function<int64_t()> nanoseconds);
  std::vector<std::string> TakeMessages();
  bool HasMessages() const;
  std::optional<ToolRequest> TakeToolRequest();
  std::optional<CameraRequest> TakeCameraRequest();
  // The next dialog whose plugin still runs under the start that asked; those of stopped plugins are dropped.
  std::optional<PluginFileDialog> TakeFileDialogRequest();
  // Whether the plugin still runs under the dialog's start and holds the "files.dialog" grant.
  bool MayUseFileDialogs(const PluginFileDialog& dialog) const;
  // The plugin's generation in the high 32 bits and its image revision below: changes when anything it draws may.
  uint64_t DrawingRevision(std::string_view plugin_id) const;
  std::shared_ptr<const image::ImageBitmap> FindImage(std::string_view plugin_id, std::string_view image_id) const;
  PluginOrigin MakeOrigin(std::string_view plugin_id, uint64_t serial) const;
  bool IsCurrent(const PluginOrigin& origin, uint64_t serial) const;

  // --- The catalog -----------------------------------------------------------------------------------------------
  // A URL that differs from the stored one is stored and saved, and the entries of the old one go; either way the
  // catalog is then fetched at it.
  void SetCatalogUrl(std::string url);
  // Fetches the catalog at the stored URL.
  void RefreshCatalog();
  std::string CatalogUrl() const;
  // An extensions::CatalogMatch value.
  int32_t CatalogVerdict(std::string_view plugin_id, std::string_view version, std::string_view digest) const;
  std::optional<std::string> CatalogError() const;
  // Host and port of the catalog the entries came from.
  std::string CatalogHost() const;

  // --- Start, stop and restart ------------------------------------------------------------------------------------
  // Makes a record for each candidate, prepares it and starts it when enabled; then takes the document baseline.
  void Load(document::TaskHost& tasks, std::span<const PluginCandidate> candidates,
            const scripting::RunOptions& options);
  // Fills the record at `index` from the candidate; true when the plugin can be started.
  bool PreparePlugin(size_t index, const PluginCandidate& candidate);
  // The install check: an installed plugin whose files differ from its install record may not run.
  std::optional<std::string> VerifyInstalledFiles(size_t index);
  // Stops the plugin, then starts it under a new generation; the error when it did not start.
  std::optional<std::string> StartPlugin(document::TaskHost& tasks, size_t index, const scripting::RunOptions& options,
                                         scripting::DocumentAccess access);
  void StopPlugin(size_t index);
  // Runs the plugin's `deactivate` when the plugin runs; nothing when it does not.
  scripting::RunResult DeactivatePlugin(document::TaskHost& tasks, size_t index, const scripting::RunOptions& options);

  // --- Installing -------------------------------------------------------------------------------------------------
  // Puts the package into the plugins folder, as a new plugin or over the installed one with its id, records it in
  // the state and starts it; a failure leaves the earlier version running with its state as it was.
  scripting::RunResult Install(document::TaskHost& tasks, const PluginPackage& package,
                               const std::filesystem::path& plugins_folder, const scripting::RunOptions& options);
  // One script run with the plugin's engine (which must exist); restarts the plugin when the run was stopped at its
  // time limit or cancelled, and charges the time to the frame budget.
  scripting::RunResult RunInPlugin(document::TaskHost& tasks, size_t index, const scripting::RunOptions& options,
                                   const PluginRunBody& body, scripting::DocumentAccess access);

  // --- Commands, enabling and grants ------------------------------------------------------------------------------
  scripting::RunResult RunCommand(document::TaskHost& tasks, std::string_view plugin_id, std::string_view command_id,
                                  scripting::RunOptions options);
  scripting::RunResult SetEnabled(document::TaskHost& tasks, std::string_view plugin_id, bool enabled,
                                  const scripting::RunOptions& options);
  scripting::RunResult SetPermissionsGranted(document::TaskHost& tasks, std::string_view plugin_id, bool granted,
                                             const scripting::RunOptions& options);

  // Hands the user's answer (no path: cancelled) to the plugin that asked, with a grant on the chosen file.
  scripting::RunResult CompleteFileDialog(document::TaskHost& tasks, const PluginFileDialog& dialog,
                                          const std::optional<std::filesystem::path>& chosen,
                                          const scripting::RunOptions& options);

  // Runs a plugin's importer or exporter on the file the user chose, with a grant on that file for the run only.
  // Refused when the plugin restarted or another model opened since `origin` was made.
  scripting::RunResult RunFileFormat(document::TaskHost& tasks, const PluginOrigin& origin, std::string_view format_id,
                                     bool exporter, const std::filesystem::path& path,
                                     const scripting::RunOptions& options);

  // --- Per-frame work ---------------------------------------------------------------------------------------------
  // Runs each tool's queued events, handlers and draw; a report for each that succeeded, in order.
  std::vector<plugincontract::PluginToolReport> RunToolEvents(document::TaskHost& tasks,
                                                              std::span<const plugincontract::PluginToolEvents> events,
                                                              const scripting::RunOptions& options);
  // Runs the timers of every plugin whose earliest timer is due; true when a plugin was called.
  bool RunTimers(document::TaskHost& tasks, const scripting::RunOptions& options);
  // Nanoseconds until the earliest timer RunTimers would run falls due (0 when one is due); nothing without one.
  [[nodiscard]] std::optional<int64_t> NanosecondsUntilTimer() const;
  // Hands the catalog its answer and delivers the other finished network requests to the plugins that sent them;
  // true when a plugin was called or the catalog took its answer.
  bool PollRequests(document::TaskHost& tasks, const scripting::RunOptions& options);
  // Runs the overlays, snap providers and item providers of every plugin that has them; one drawing for each plugin
  // that has one in this frame, in plugin order.
  std::vector<plugincontract::PluginViewportEntry> DrawOverlays(document::TaskHost& tasks,
                                                                const scripting::RunOptions& options);
  // Hands the ids of its deleted items to the plugin that drew them under `generation`.
  std::optional<scripting::ScriptError> DeleteItems(document::TaskHost& tasks, std::string_view plugin_id,
                                                    uint64_t generation, std::span<const std::string> item_ids,
                                                    const scripting::RunOptions& options);
  // Hands each plugin the document changes it listens for since the last pass.
  ChangeNotification NotifyChanges(document::TaskHost& tasks, const scripting::RunOptions& options);
  // Draws every open surface (and every Properties section, to learn whether it shows), handing each the user's
  // changes in `inputs`; true when a surface with changes was drawn, or a draw left its plugin with an error.
  bool DrawSurfaces(document::TaskHost& tasks, std::span<const SurfaceInput> inputs,
                    const scripting::RunOptions& options);
  // While reloading on change is on, and at most once a second: each enabled installed plugin whose folder changed
  // is stopped, prepared and started again, and a message says how it went. True when one was tried.
  bool ReloadChangedPlugins(document::TaskHost& tasks, const scripting::RunOptions& options);
  // The interface opens or closes a plugin's surface; closing a dialog runs its onClose.
  scripting::RunResult SetSurfaceOpen(document::TaskHost& tasks, std::string_view plugin_id,
                                      std::string_view surface_id, bool open, const scripting::RunOptions& options);

 private:
  struct Impl;
  // Starts a plugin that is not running and whose files PreparePlugin has just checked.
  std::optional<std::string> StartPrepared(document::TaskHost& tasks, size_t index,
                                           const scripting::RunOptions& options, scripting::DocumentAccess access);
  scripting::RunResult RunAction(document::TaskHost& tasks, size_t index, const PluginRequest& request,
                                 const scripting::RunOptions& options, std::string& output);
  // "{name}: {message}" among the messages for the user.
  void ReportProblem(const PluginRecord& record, std::string_view message);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plugins
