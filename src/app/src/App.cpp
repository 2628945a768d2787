// The App's construction, start-up (preferences, plugins, services, the automation server) and clean-up.
#include "app/App.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "app/DataDirectory.h"
#include "app/Logging.h"
#include "app/QueuedSnapshot.h"
#include "app/ServiceConfig.h"
#include "app/StartupHandOuts.h"
#include "application/materials/MaterialLibrary.h"
#include "detail/AppImpl.h"
#include "foundation/feedback/FeedbackSender.h"
#include "foundation/http/Fetcher.h"
#include "foundation/parallel/HeapSteps.h"
#include "foundation/version/ProgramVersion.h"
#include "gfx/Device.h"
#include "interchange/materiallibrary/Library.h"
#include "platform/Desktop.h"
#include "platform/NumberFormat.h"
#include "platform/ShutdownSignals.h"
#include "platform/Window.h"
#include "services/updates/UpdateService.h"

namespace app {
namespace {

// The device, the interface and the renderer are all set up with this one value; change it here so
// that they stay in agreement.
constexpr int32_t kSampleCount = 4;

// The interface's state file; an older program's "imgui.ini" is taken over once, or read in place when it cannot
// be copied.
std::filesystem::path GuiStateFile(const std::filesystem::path& data_folder) {
  const std::filesystem::path state_file = data_folder / "quarvel_gui.ini";
  const std::filesystem::path old_file = data_folder / "imgui.ini";
  std::error_code error;
  // The link itself is examined, not its target, so a symbolic link named imgui.ini is ignored
  // just like a missing file or a folder.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(old_file, error))) return state_file;
  // An existing state file is kept, so layout changes saved since the first takeover are not
  // overwritten by the old file at the next start.
  std::filesystem::copy_file(old_file, state_file, std::filesystem::copy_options::skip_existing, error);
  if (error && !std::filesystem::exists(state_file)) {
    spdlog::warn("Reading the GUI state from imgui.ini: could not copy it: {}", error.message());
    return old_file;
  }
  return state_file;
}

// Keeps the command line's order. Frames take requests from the front, one at a time, and a
// request that quits when done does so only once the queue is empty.
std::deque<QueuedSnapshot> CommandLineSnapshots(const AppOptions& options) {
  std::deque<QueuedSnapshot> queue;
  for (const SnapshotRequest& request : options.snapshots) {
    queue.push_back({.path = request.path, .kind = request.kind, .quit_when_done = request.quit_when_done});
  }
  return queue;
}

// The user's regional number format, as plugins read it.
plugins::NumberFormat PluginNumberFormat(const platform::NumberFormat& format) {
  return {.decimal = format.decimal,
          .group = format.group,
          .grouping = format.grouping,
          .list = format.list,
          .grouping_repeats = format.grouping_repeats};
}

}  // namespace

bool WindowServices::OpenFileDialog(gui::FileDialogRequest request) {
  return gui_->OpenFileDialog(std::move(request));
}

void WindowServices::ShowImportOptions(std::filesystem::path path, application::ImportFormat format) {
  gui_->ShowImportOptions(std::move(path), std::move(format));
}

void WindowServices::SetSystemTheme(bool light) {
  gui_->SetSystemTheme(light);
}

void WindowServices::RequestQuit() {
  platform::RequestQuit();
}

void WindowServices::Quit() {
  platform::Quit();
}

// The preferences store begins without a path, because the data folder is not resolved until
// Initialize. ApplyStartupPreferences then replaces it; without a data folder the pathless store
// remains.
App::Impl::Impl(AppOptions app_options)
    : options(std::move(app_options)),
      preferences({}, [this](std::string message) { ReportError(std::move(message)); }) {
  state.snapshots = CommandLineSnapshots(options);
}

App::App(AppOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  parallel::GrowHeapsInLargeSteps();
  // Before any window, so a client never sees a half-started program.
  if (auto started = impl_->mcp.Start(impl_->options.mcp_mode, impl_->options.hide_automation_panel); !started) {
    // Written straight to standard error because logging is set up later, in Initialize.
    std::fprintf(stderr, "quarvel: %s\n", started.error().c_str());
    std::exit(1);
  }
}

App::~App() = default;

// Failure is recorded when the session cannot start, when the command line's model does not load,
// or when a snapshot that should end the run is not written.
int App::ExitCode() const {
  return impl_->exit_with_failure ? 1 : 0;
}

void App::Initialize() {
  Impl& impl = *impl_;
  auto data_folder = ResolveDataDirectory(impl.options.app_data);
  // An empty folder turns the log and layout names into relative paths, hence the working
  // directory. Later steps test data_folder itself, so that they do not store their files there
  // too.
  const std::filesystem::path folder = data_folder.value_or(std::filesystem::path());
  // With the automation server active, log lines go to standard error and leave standard output
  // free of them.
  InitializeLogging(folder / "quarvel.log", false,
                    impl.mcp.IsActive() ? LogConsole::kStandardError : LogConsole::kStandardOutput);
  spdlog::info("Application logger initialized.");
  if (!data_folder) spdlog::warn("Writing logs and layout to the working directory: {}", data_folder.error());

  auto device = gfx::Setup({.environment = {.sample_count = kSampleCount},
                            .log = [](std::string_view text) { spdlog::warn("Graphics: {}", text); }});
  // A missing device does not end the start-up; graphics_ready remembers the outcome so that
  // Cleanup shuts graphics down only if they were valid.
  if (!device) spdlog::error("Could not set up the graphics device: {}", device.error());
  impl.graphics_ready = gfx::IsValid();

  // An automation session reads the interface's layout but never writes it.
  impl.gui.Initialize(kSampleCount, gui::GuiOptions{}, GuiStateFile(folder), !impl.mcp.IsActive());
  if (auto renderer = impl.renderer.Initialize(kSampleCount); !renderer) {
    impl.ReportError(std::move(renderer.error().message));
  }
  // Stays empty without a data folder, and then StartServices is skipped: no recovery, feedback,
  // update or analytics service is set up.
  std::optional<preferences::UserPreferences> stored;
  if (data_folder) stored = impl.ApplyStartupPreferences(folder);

  // On failure this returns before initialized is set, so Frame does nothing beyond watching for
  // shutdown signals while the program quits.
  if (auto started = impl.session.Initialize(); !started) {
    spdlog::error("Could not initialize document session: {}", started.error().message);
    impl.exit_with_failure = true;
    platform::Quit();
    return;
  }
  impl.initialized = true;
  // The window rests while an import reads; its end wakes it.
  impl.session.SetImportFinishedNotice(platform::WakeUp);
  // A returned value is the reason for refusal. The plugin host needs the script runtime, so in
  // that case neither it nor the coordinator is created, and the frame code tests both for null.
  if (auto refused = impl.scripts.Start()) {
    impl.ReportError(std::move(*refused));
  } else {
    impl.StartPlugins(folder, data_folder.has_value());
  }
  if (stored) impl.StartServices(folder, *stored);
  if (const std::optional<std::string> library = MaterialLibrarySource(impl.options)) {
    // Without a data folder the library keeps nothing on disk.
    impl.material_library = std::make_unique<application::MaterialLibrary>(std::make_unique<materiallibrary::Library>(
        materiallibrary::MakeLibrarySource(*library),
        data_folder ? folder / "material-library" : std::filesystem::path()));
    // The interface receives a plain pointer; the App keeps ownership and must not replace the
    // library while the interface uses it.
    impl.gui.SetMaterialLibrary(impl.material_library.get());
  }
  // Only noted here: the welcome waits until recovery has made its offer, and is dropped if there
  // is work to recover.
  impl.welcome_pending = OfferWelcome(impl.options);
  // Opening waits for RunGuiFrame, which starts the load once the interface has settled.
  if (!impl.options.model_path.empty()) impl.pending_model_path = impl.options.model_path;
}

preferences::UserPreferences App::Impl::ApplyStartupPreferences(const std::filesystem::path& data_folder) {
  // The new store needs its own error callback, since assignment replaces the pathless one
  // entirely.
  preferences = PreferencesStore(data_folder / "preferences.json",
                                 [this](std::string message) { ReportError(std::move(message)); });
  const preferences::UserPreferences stored = preferences.Load();
  // Runs before the session is initialized, so the stored units are already set when it starts.
  if (stored.newModelUnits) session.SetNewDocumentUnits(*stored.newModelUnits);
  gui.ApplyPreferences(stored);
  // Only the system setting asks the desktop; an explicit light or dark choice stays as
  // ApplyPreferences left it.
  if (stored.theme == theme::ThemeMode::kSystem) {
    gui.SetSystemTheme(SystemTheme() == theme::ThemeMode::kLight);
  }
  session.SetNewDocumentUnitsProvider([this] { return preferences.PollNewModelUnits(); });
  return stored;
}

void App::Impl::StartPlugins(const std::filesystem::path& data_folder, bool has_data_folder) {
  // Without a data folder nothing of the plugins is kept, and no installed plugins are read.
  const auto in_data_folder = [&](std::string_view name) {
    return has_data_folder ? data_folder / name : std::filesystem::path();
  };
  plugin_host = std::make_unique<plugins::PluginHost>(scripts.Runtime(), in_data_folder("plugin-settings"),
                                                      in_data_folder("extensions.json"), in_data_folder("plugin-data"));
  plugin_host->SetFetcher(http::MakeWorkerFetcher());
  // A frame's plugin calls share 40 ms; whatever is turned away runs first in a later frame.
  plugin_host->SetFrameBudget(40);
  plugin_host->SetLocale(platform::UserUiLanguage());
  plugin_host->SetNumberFormat(PluginNumberFormat(platform::UserNumberFormat()));
  // The hooks capture this and read members when called, so make_run_scope passes the window title
  // of that moment, not the one at start-up.
  extensions::PluginCoordinatorHooks hooks{
      .make_run_scope = [this](std::optional<int64_t> limit) { return scripts.MakeRunScope(window_title, limit); },
      .show_dialog = [this](extensions::PluginDialogRequest request) { return OpenPluginDialog(request); },
      .now = [] { return std::chrono::steady_clock::now(); }};
  // Built after the host because it takes it by reference; replacing the host later would leave
  // the coordinator with a dead one.
  plugin_coordinator = std::make_unique<extensions::PluginCoordinator>(*plugin_host, session, in_data_folder("plugins"),
                                                                       std::move(hooks));
  context.plugins = plugin_coordinator.get();
}

// A plugin's own dialogs open as the first plugin kind; the others keep their place after it.
bool App::Impl::OpenPluginDialog(const extensions::PluginDialogRequest& request) {
  const auto kind = static_cast<int32_t>(request.kind);
  // Kinds 1 to 4 are added to kPluginOpen, so kind 3 opens the third entry after it; 0 or 7 falls
  // back to kPluginOpen. Both enumerations must keep matching order.
  const int32_t offset = kind >= 1 && kind <= 4 ? kind : 0;
  return services.OpenFileDialog(
      {.kind = static_cast<gui::FileDialogKind>(static_cast<int32_t>(gui::FileDialogKind::kPluginOpen) + offset),
       .directory = state.last_folder,
       .defaultName = request.default_path,
       .title = request.title,
       .filter = request.filter});
}

void App::Impl::StartServices(const std::filesystem::path& data_folder, const preferences::UserPreferences& stored) {
  if (const std::optional<std::chrono::seconds> interval = RecoveryInterval(options)) {
    recovery.Configure(data_folder / "recovery", *interval);
    // A preference never set counts as yes. An explicit no still configures recovery but leaves
    // its store unopened, and the interface is told the same answer.
    const std::optional<bool> keep = stored.recoveryFiles;
    if (keep.value_or(true)) recovery.OpenStore();
    gui.SetRecoveryFiles(keep.value_or(true));
  }
  if (std::unique_ptr<feedback::FeedbackSender> sender = feedback::MakeFeedbackSender(FeedbackUrl())) {
    gui.SetFeedbackSender(std::move(sender), "linux");
  } else {
    // Reports carry a screenshot and the model; they never travel in the clear to another machine.
    spdlog::warn("Feedback is off: its address must use https, or http to 127.0.0.1 or localhost.");
  }
  if (const std::optional<std::string> url = UpdatesUrl(options)) {
    gui.SetUpdateService(updates::MakeUpdateService(data_folder / "updates.txt", *url, version::kProgramVersion));
  }
  if (const std::optional<std::string> url = AnalyticsUrl(options)) {
    const char* mcp_mode = options.mcp_mode == mcp::Mode::kAgent ? "agent" : "off";
    analytics = analytics::MakeAnalyticsClient(data_folder / "analytics.txt", *url, "linux", version::kProgramVersion,
                                               mcp_mode);
    // The client may be null; context.analytics is then left alone, and ReportMilestones returns
    // early.
    if (analytics) {
      context.analytics = analytics.get();
      gui.SetUsageStatistics(analytics->UsageStatistics());
    }
  }
}

// The order matters: the automation server stops first, recovery ends before the session whose
// work it keeps, the renderer, interface and snapshot target let go before the graphics device,
// and logging closes last so that earlier steps can still write to it.
void App::Cleanup() {
  Impl& impl = *impl_;
  impl.mcp.Shutdown();
  // Ended from outside, with nobody asked about unsaved changes: the next start offers them.
  if (platform::ShutdownSignal() != 0) impl.recovery.KeepUnsavedWork();
  impl.recovery.Shutdown();
  impl.session.Shutdown();
  if (impl.analytics) impl.analytics->Shutdown();
  impl.renderer.Shutdown();
  impl.gui.Shutdown();
  impl.snapshot_target.Release();
  if (impl.graphics_ready) gfx::Shutdown();
  ShutdownLogging();
}

}  // namespace app
