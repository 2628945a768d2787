// The coordinator's loading of the plugins, its frame step, the interface's plugin actions and the dialogs.
#include "plugins/extensions/PluginCoordinator.h"

#include <spdlog/spdlog.h>

#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "application/presentation/PresentationState.h"
#include "application/session/DocumentSession.h"
#include "extensions/RunLimits.h"
#include "plugins/extensions/PluginShortcuts.h"
#include "plugins/host/PluginDiscovery.h"
#include "plugins/host/PluginHost.h"
#include "plugins/host/PluginInstall.h"

namespace extensions {
namespace {

using detail::kPollLimitMs;
using detail::kWorkLimitMs;

// Copies the char8_t bytes one by one, so the result stays UTF-8 whatever narrow encoding the
// platform uses. `path.string()` could give another encoding on Windows.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace

// Keeps references to the host and the session, so both must outlive the coordinator. An empty
// `plugins_folder` is accepted: `Load` then takes the built-in plugins alone and `Apply` ignores
// install requests.
PluginCoordinator::PluginCoordinator(plugins::PluginHost& host, application::DocumentSession& session,
                                     std::filesystem::path plugins_folder, PluginCoordinatorHooks hooks)
    : host_(host), session_(session), plugins_folder_(std::move(plugins_folder)), hooks_(std::move(hooks)) {
  // The lambda holds the host by reference and is stored in the session, which may outlive this
  // object. The destructor therefore puts an empty loader in its place.
  session_.SetPluginImageLoader(
      [&host](std::string_view plugin_id, std::string_view image_id) { return host.FindImage(plugin_id, image_id); });
}

PluginCoordinator::~PluginCoordinator() {
  session_.SetPluginImageLoader({});
}

// The caller has to hold the returned scope while it uses `Options()`, because the options belong
// to the scope.
std::unique_ptr<RunScope> PluginCoordinator::MakeScope(int64_t milliseconds) const {
  return hooks_.make_run_scope(milliseconds);
}

bool PluginCoordinator::Busy() const {
  return session_.IsBusy();
}

// Gathers the built-in candidates first and the folder's after them, then hands the host the whole
// list in one call. Until this has run, `Update` skips its plugin polling and `SecondsUntilTimer`
// reports no timer.
void PluginCoordinator::Load() {
  if (loaded_) return;
  // Set first, so a load that goes wrong is never tried again.
  loaded_ = true;
  std::vector<plugins::PluginCandidate> candidates = plugins::BuiltInPluginCandidates();
  if (!plugins_folder_.empty()) {
    // A failure to create the folder is dropped on purpose, so the built-in plugins still load.
    std::error_code ignored;
    std::filesystem::create_directories(plugins_folder_, ignored);
    // Recovery has to come before the scan below, so that the scan sees the folder as recovery
    // leaves it.
    for (const std::string& message : plugins::RecoverInterruptedInstalls(plugins_folder_)) {
      spdlog::warn("{}", message);
    }
    for (plugins::PluginCandidate& candidate : plugins::ScanPluginFolder(plugins_folder_)) {
      candidates.push_back(std::move(candidate));
    }
  }
  {
    // The inner block ends the scope right after the load, so its limit does not run on over the
    // catalog refresh and the logging.
    const std::unique_ptr<RunScope> scope = MakeScope(kWorkLimitMs);
    host_.Load(session_, candidates, scope->Options());
  }
  host_.RefreshCatalog();
  host_.ForEachStatus([](const plugins::PluginStatus& status) {
    if (status.error) spdlog::warn("Plugin '{}' did not load: {}", status.manifest.name, *status.error);
  });
  // Makes the next `RefreshPresentations` build its list from the plugins just loaded.
  dirty_ = true;
}

// The camera move is stepped before the view is handed over, so plugins see this frame's camera
// and not the previous one.
void PluginCoordinator::UpdateView() {
  host_.StartFrame();
  StepCameraMove();
  HandViewToHost();
}

void PluginCoordinator::HandViewToHost() {
  const cgmath::Size<int32_t> size = session_.GetViewportSize();
  host_.SetViewportState({.camera = session_.GetCamera(), .width = size.width, .height = size.height});
  std::vector<plugins::SelectedItem> selected;
  // The strings are moved out of the session's returned items. The list is sent even when it is
  // empty, so a cleared selection reaches the host too.
  for (application::SelectedPluginItem& item : session_.GetSelectedPluginItems()) {
    selected.emplace_back(std::move(item.plugin_id), std::move(item.item_id));
  }
  host_.SetSelectedItems(std::move(selected));
}

// Gives infinity when nothing is loaded or no timer is waiting, so a caller can take the minimum
// with its other deadlines without a special case. A timer due in 250,000,000 ns gives 0.25.
double PluginCoordinator::SecondsUntilTimer() const {
  const std::optional<int64_t> due = loaded_ ? host_.NanosecondsUntilTimer() : std::nullopt;
  return due ? static_cast<double>(*due) * 1e-9 : std::numeric_limits<double>::infinity();
}

// Runs one frame of plugin work. `ready` is read once at the top, so the steps it guards share one
// answer even if an earlier step makes the session busy. Plugin work comes first and
// `RefreshPresentations` near the end, so what this frame changed is shown in the same frame.
void PluginCoordinator::Update() {
  const bool ready = loaded_ && !Busy();
  if (ready) {
    const std::unique_ptr<RunScope> scope = MakeScope(kPollLimitMs);
    // A true result means plugin code may have changed what the tools and the interface show, so
    // both are marked for refresh.
    if (host_.RunTimers(session_, scope->Options())) {
      tool_refresh_ = true;
      dirty_ = true;
    }
  }
  if (ready) PollRequests();
  if (ready) DeliverToolEvents();
  // Not tied to `ready`: queued user actions are run, and their errors reported, even while the
  // session is busy.
  RunPendingOperations();
  if (ready) RunFormatQueue();
  if (ready) DeliverDeletedItems();
  if (loaded_) ReloadChangedPlugins();
  // Both optionals must be set, since `CompletePluginDialog` dereferences them. `Busy()` is asked
  // again because the steps above may have changed it since `ready` was read.
  if (dialog_answer_ && dialog_request_ && !Busy()) CompletePluginDialog();
  if (loaded_) NotifyChanges();
  if (loaded_) DrawSurfaces();
  ApplyCameraRequest();
  if (ready) UpdateOverlays();
  // Messages a plugin posted outside the steps above reach the interface with the next refresh.
  if (ready && host_.HasMessages()) dirty_ = true;
  ShowPluginDialog();
  RefreshPresentations();
  // Comes after the refresh, so `SyncPluginTools` has already seen the current statuses when a
  // requested tool is applied.
  ApplyToolRequest();
}

// Listener failures go to the log alone and not to the session's error report, because no user
// action started this work.
void PluginCoordinator::NotifyChanges() {
  const std::unique_ptr<RunScope> scope = MakeScope(kPollLimitMs);
  const plugins::ChangeNotification notification = host_.NotifyChanges(session_, scope->Options());
  for (const std::string& failure : notification.failures) {
    spdlog::warn("Plugin change listener failed in {}", failure);
  }
  if (notification.notified) {
    tool_refresh_ = true;
    dirty_ = true;
  }
}

void PluginCoordinator::RunPendingOperations() {
  if (pending_.empty()) return;
  // Brings the plugin tools up to date first, so that `PluginToolKind` below is asked after any
  // outstanding `SyncPluginTools`.
  RefreshPresentations();
  while (!pending_.empty()) {
    // Moved out and popped before it runs, so an operation that queues another cannot disturb the
    // one in progress. Each operation gets a scope of its own and with it the full work limit.
    const PendingPluginOperation operation = std::move(pending_.front());
    pending_.pop_front();
    const std::unique_ptr<RunScope> scope = MakeScope(kWorkLimitMs);
    const scripting::RunOptions& options = scope->Options();
    // The lambda names its return type because one branch returns `{}`, which means success. The
    // last branch takes whatever alternative is left, so a new operation type needs a branch of
    // its own before it.
    const scripting::RunResult result = std::visit(
        [&](const auto& op) -> scripting::RunResult {
          using Op = std::decay_t<decltype(op)>;
          if constexpr (std::is_same_v<Op, RunCommandOperation>) {
            // A plugin's tool is selected, not run.
            if (const std::optional<tools::ToolKind> kind = PluginToolKind(op.plugin_id, op.command_id)) {
              // A failed selection is reported here and the branch still returns success, so the
              // check after the visit does not report it a second time.
              if (auto selected = session_.Apply(application::SelectToolAction{.tool = *kind}); !selected) {
                session_.ReportError(selected.error().message);
              }
              return {};
            }
            return host_.RunCommand(session_, op.plugin_id, op.command_id, options);
          } else if constexpr (std::is_same_v<Op, SetEnabledOperation>) {
            return host_.SetEnabled(session_, op.plugin_id, op.enabled, options);
          } else if constexpr (std::is_same_v<Op, SetPermissionsOperation>) {
            return host_.SetPermissionsGranted(session_, op.plugin_id, op.granted, options);
          } else if constexpr (std::is_same_v<Op, ConfirmInstallOperation>) {
            return ConfirmInstall(op.accept, options);
          } else {
            return host_.SetSurfaceOpen(session_, op.plugin_id, op.surface_id, op.open, options);
          }
        },
        operation);
    if (!result) session_.ReportError(result.error().message);
  }
  dirty_ = true;
}

// Rebuilds the cached presentations, the plugin tools and the shortcut warnings, but only when
// something has set `dirty_`. The flag is cleared first, so a change marked during the rebuild
// leads to another one.
void PluginCoordinator::RefreshPresentations() {
  if (!dirty_) return;
  dirty_ = false;
  std::vector<plugins::PluginStatus> statuses = host_.Statuses();
  presentations_.clear();
  for (const plugins::PluginStatus& status : statuses) presentations_.push_back(MakePluginPresentation(status));
  SyncPluginTools(statuses);
  // The chords are checked on copies: what the host keeps is not changed by a clash found here.
  std::vector<ShortcutClaims> claims;
  claims.reserve(statuses.size());
  // Each claim views the commands inside `statuses` and does not copy them, so `statuses` must
  // stay alive and unresized until the clashes are resolved.
  for (plugins::PluginStatus& status : statuses) {
    claims.push_back({.plugin_name = status.manifest.name, .contributions = status.commands});
  }
  for (const std::string& warning : ResolveShortcutClashes(claims)) LogOnce(warning);
  // Only the newest text is kept, but every message counts: three messages taken together show the
  // third and raise the count by 3. The count lets the interface tell a repeated text from an old
  // one.
  for (std::string& message : host_.TakeMessages()) {
    last_message_ = std::move(message);
    ++message_count_;
  }
}

// The shortcut check runs again at each rebuild and would otherwise log the same clash every time.
// The insert reports whether the text is new.
void PluginCoordinator::LogOnce(const std::string& warning) {
  if (logged_warnings_.insert(warning).second) spdlog::warn("{}", warning);
}

// Refreshes first, so the caller gets current data even between frames.
void PluginCoordinator::FillPresentation(application::PresentationState& state) {
  RefreshPresentations();
  state.plugins = presentations_;
  // The active tool is marked on the state's copy, so the cached `presentations_` stay free of it
  // and need no rebuild when the tool changes.
  MarkActivePluginTools(state.plugins);
  state.plugins_folder = PathText(plugins_folder_);
  state.plugin_reload_on_change = host_.ReloadOnChange();
  state.plugin_surfaces = surface_entries_;
  state.plugin_install_prompt = GetInstallPrompt();
  state.plugin_catalog = {
      .url = host_.CatalogUrl(), .error = host_.CatalogError().value_or(""), .host = host_.CatalogHost()};
  // Before the first message the notification fields are left as the caller set them.
  if (message_count_ > 0) {
    state.notification_text = last_message_;
    state.notification_serial = message_count_;
  }
}

// Actions that run plugin code or change a plugin's state are queued, and `RunPendingOperations`
// carries them out in order at the next `Update`. The reload switch, the catalog URL and the
// dialogs are dealt with at once. Other action types fall through without effect.
void PluginCoordinator::Apply(const application::Action& action) {
  if (const auto* run = std::get_if<application::RunPluginCommandAction>(&action)) {
    pending_.emplace_back(RunCommandOperation{run->plugin_id, run->command_id});
  } else if (const auto* enable = std::get_if<application::SetPluginEnabledAction>(&action)) {
    pending_.emplace_back(SetEnabledOperation{enable->plugin_id, enable->enabled});
  } else if (const auto* grant = std::get_if<application::SetPluginPermissionsAction>(&action)) {
    pending_.emplace_back(SetPermissionsOperation{grant->plugin_id, grant->granted});
  } else if (const auto* reload = std::get_if<application::SetPluginReloadAction>(&action)) {
    host_.SetReloadOnChange(reload->reload_on_change);
  } else if (std::holds_alternative<application::RequestPluginInstallAction>(action)) {
    // Installing needs a folder to install into, so without one, or before `Load`, the request is
    // dropped.
    if (loaded_ && !plugins_folder_.empty()) {
      (void)hooks_.show_dialog({.kind = PluginDialogKind::kInstall, .title = "Install plugin"});
    }
  } else if (const auto* confirm = std::get_if<application::ConfirmPluginInstallAction>(&action)) {
    pending_.emplace_back(ConfirmInstallOperation{confirm->accept});
  } else if (const auto* catalog = std::get_if<application::SetPluginCatalogAction>(&action)) {
    host_.SetCatalogUrl(catalog->url);
    dirty_ = true;
  } else if (const auto* format = std::get_if<application::RequestPluginFormatAction>(&action)) {
    RequestFormatDialog(*format);
  } else if (const auto* input = std::get_if<application::PluginUiInputAction>(&action)) {
    widget_input_.push_back(*input);
  } else if (const auto* surface = std::get_if<application::SetPluginSurfaceOpenAction>(&action)) {
    pending_.emplace_back(SetSurfaceOpenOperation{surface->plugin_id, surface->surface_id, surface->open});
  }
}

// Takes the answer to a dialog shown earlier; an empty `path` means it was cancelled. File answers
// are only stored here, and `Update` acts on them once the session is free.
void PluginCoordinator::CompleteDialog(PluginDialogKind kind, std::optional<std::filesystem::path> path) {
  if (kind == PluginDialogKind::kOpenFile || kind == PluginDialogKind::kSaveFile) {
    // The optional is nested: the outer one says that an answer came, the inner one whether a file
    // was chosen. A cancel thus still counts as an answer and reaches the plugin.
    dialog_answer_.emplace(std::move(path));
  } else if (kind == PluginDialogKind::kImportFile || kind == PluginDialogKind::kExportFile) {
    // Taken out even on a cancel, so no stale run is left for the next import or export dialog.
    std::optional<FormatRun> run = std::exchange(format_dialog_, std::nullopt);
    if (!run || !path) return;
    run->file = std::move(*path);
    format_runs_.push_back(std::move(*run));
  } else if (kind == PluginDialogKind::kInstall && path) {
    PrepareInstall(*path);
  }
}

// Handles one plugin request at a time: the next is taken only after `CompletePluginDialog` has
// reset `dialog_request_`. While `dialog_shown_` is false, the showing is tried again each frame.
void PluginCoordinator::ShowPluginDialog() {
  if (!dialog_request_) {
    dialog_request_ = host_.TakeFileDialogRequest();
    if (!dialog_request_) return;
    dialog_shown_ = false;
  }
  if (dialog_shown_) return;
  if (!host_.MayUseFileDialogs(*dialog_request_)) {
    // The plugin restarted or lost its grant: it gets a cancelled dialog, and the user sees nothing.
    dialog_shown_ = true;
    dialog_answer_.emplace(std::nullopt);
    return;
  }
  // Filters are joined by commas, so "Text" with txt and "Log" with log give
  // `Text{.txt},Log{.log}`.
  std::string filter;
  for (const plugins::FileFilter& each : dialog_request_->filters) {
    if (!filter.empty()) filter += ',';
    filter += BuildFormatFilter(each.name, each.extensions);
  }
  // Going through `char8_t` makes the path read the plugin's name as UTF-8 and not in the
  // platform's narrow encoding.
  const std::u8string suggested(dialog_request_->suggested_name.begin(), dialog_request_->suggested_name.end());
  // When the hook returns false, the flag stays false and the same request is offered again next
  // frame.
  dialog_shown_ =
      hooks_.show_dialog({.kind = dialog_request_->save ? PluginDialogKind::kSaveFile : PluginDialogKind::kOpenFile,
                          .title = dialog_request_->title,
                          .filter = std::move(filter),
                          .default_path = std::filesystem::path(suggested)});
}

// Requires both `dialog_request_` and `dialog_answer_` to be set; `Update` checks this. Except for
// the retry below, the pair is dropped whatever the result, which frees the way for the next
// request.
void PluginCoordinator::CompletePluginDialog() {
  const std::unique_ptr<RunScope> scope = MakeScope(kWorkLimitMs);
  const scripting::RunResult result =
      host_.CompleteFileDialog(session_, *dialog_request_, *dialog_answer_, scope->Options());
  // The document was out of reach: both stay for a later frame.
  if (!result && result.error().kind == scripting::ScriptError::kDocumentTaskFailed) return;
  dialog_request_.reset();
  dialog_answer_.reset();
  dirty_ = true;
}

}  // namespace extensions
