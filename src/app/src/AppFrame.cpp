// The frame callback: the session's update, the interface's draw, the window pass, at most one offscreen
// capture, then the frame's actions and the finished file dialog.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <expected>
#include <limits>
#include <string>
#include <utility>

#include "app/ActionApplication.h"
#include "app/FileDialogCompletion.h"
#include "app/FrameRest.h"
#include "app/PathText.h"
#include "app/SnapshotCapture.h"
#include "application/session/SessionFrame.h"
#include "application/session/UsageCounters.h"
#include "detail/AppImpl.h"
#include "foundation/image/ImageBitmap.h"
#include "gfx/Device.h"
#include "platform/ShutdownSignals.h"
#include "platform/Window.h"

namespace app {
namespace {

drawing::Environment ViewEnvironment(const gui::EnvironmentSettings& settings) {
  return {.kind = settings.mode, .backdrop = settings.backdrop};
}

}  // namespace

void App::Frame() {
  Impl& impl = *impl_;
  // A shutdown signal ends the run the way the quit tool does; the cleanup keeps the unsaved work.
  if (const int signal = platform::ShutdownSignal(); signal != 0) {
    spdlog::info("Closing on signal {}.", signal);
    platform::Quit();
    return;
  }
  if (!impl.initialized) return;
  const int64_t frame_start = mcp::SteadyNanoseconds();
  if (auto move = impl.stored_move.TakeMove()) impl.HandleEvent(*move);
  // The frame before drew everything the input so far changed once no frame is owed to it.
  const bool read = impl.mcp.Poll(impl.IsBusy(), impl.frames_owed == 0 && !impl.camera_moved);
  // A frame that only answered a read from the last frame changes nothing on screen, so it keeps that frame: a wake-up
  // goes back to its rest, and under a stream of calls the next one starts in the next frame, at once, while the
  // window is still drawn once a frame interval.
  if (read) {
    const bool can_rest = impl.mcp.CanRest();
    const bool resting = can_rest && frame_start < impl.rest_until_ns;
    if (impl.keeping_since_ns == 0) impl.keeping_since_ns = frame_start;
    const bool streaming = !can_rest && frame_start - impl.keeping_since_ns < McpBridge::kFrameNs;
    if (resting || streaming) {
      platform::KeepLastFrame();
      impl.mcp.NoteFrameCommitted();
      if (resting) {
        platform::RestAfterFrame(static_cast<double>(impl.rest_until_ns - frame_start) * 1e-9);
      } else {
        impl.mcp.EndFrame(frame_start, impl.IsBusy());
      }
      return;
    }
  }
  impl.rest_until_ns = 0;
  impl.keeping_since_ns = 0;

  // A capture size fixed by an automation client replaces the window's.
  const cgmath::Size<int32_t> size =
      impl.mcp.ViewportSize({platform::FramebufferWidth(), platform::FramebufferHeight()});
  const int32_t width = size.width;
  const int32_t height = size.height;
  const float pixel_scale = impl.mcp.PixelScale(platform::PixelScale());
  impl.recorder.Advance();
  impl.session.Update(width, height, pixel_scale);
  impl.CheckCommandLineModel();
  impl.PollScripts();

  GuiFrame frame = impl.RunGuiFrame(width, height, pixel_scale);
  impl.DrawWindow(frame);
  const bool rendered = impl.RenderSnapshot(frame);
  impl.mcp.NoteFrameCommitted();
  impl.ProcessSnapshot(frame, rendered);
  impl.ProcessFeedbackCapture(frame, rendered);
  impl.mcp.CompleteFrame(frame.automation, rendered, frame.presentation, size);
  impl.CaptureAnimationFrame(frame);
  // Esc or a shutdown signal stops the kernel's long work an action started (a boolean, say), which then rolls
  // back, so that the next frame can end the program in order.
  impl.scripts.WithEscapeStop(impl.window_title, [&] {
    for (const application::Action& action : frame.actions) ApplyAction(impl.context, action);
  });
  // What the actions and a completed dialog changed shows in the frames after.
  if (impl.CompleteFileDialog() || !frame.actions.empty()) impl.frames_owed = kFramesAfterInput;
  impl.RunRecoverySteps();
  impl.ReportMilestones();
  impl.frames_owed = std::max(impl.frames_owed - 1, 0);
  impl.camera_moved = frame.presentation.camera_gliding || frame.presentation.scenes_playing;
  if (!impl.mcp.CanRest()) {
    // While calls run the bridge paces the loop: it sleeps until the frame's deadline or until protocol work is due.
    impl.mcp.EndFrame(frame_start, impl.IsBusy());
    return;
  }
  // Otherwise the loop rests as the plain window's does; protocol input wakes it.
  const double rest = RestSeconds({.frames_owed = impl.frames_owed,
                                   .capture_waiting = !impl.state.snapshots.empty() || impl.recorder.IsRecording(),
                                   .camera_moving = impl.camera_moved,
                                   .loading = impl.IsBusy() && !impl.session.IsImporting(),
                                   .importing = impl.session.IsImporting(),
                                   .interface_rest = impl.gui.RestLimit(),
                                   .deadline_rest = impl.SecondsUntilDeadline()});
  platform::RestAfterFrame(rest);
  const int64_t now = mcp::SteadyNanoseconds();
  const double rest_ns = rest * 1e9;
  impl.rest_until_ns = rest_ns >= static_cast<double>(std::numeric_limits<int64_t>::max() - now)
                           ? std::numeric_limits<int64_t>::max()
                           : now + static_cast<int64_t>(rest_ns);
}

double App::Impl::SecondsUntilDeadline() const {
  const double recovery_due = recovery.SecondsUntilDue();
  return plugin_coordinator ? std::min(recovery_due, plugin_coordinator->SecondsUntilTimer()) : recovery_due;
}

void App::Impl::RunRecoverySteps() {
  recovery.OfferRecovery(gui_drawn, IsBusy());
  if (welcome_pending && recovery.HasOffered()) {
    welcome_pending = false;
    if (!recovery.HasRecoverable()) gui.OfferWelcome();
  }
  recovery.KeepRestored();
  recovery.Update();
}

void App::Impl::ReportMilestones() {
  if (!analytics) return;
  const application::UsageCounters& usage = session.GetUsageCounters();
  analytics->ObserveUsage(
      {.edits = usage.edits, .saves = usage.saves, .imports = usage.imports, .last_format = usage.last_format});
  if (plugin_host && !analytics->HasRecorded(analytics::Milestone::kPlugin)) {
    bool installed_runs = false;
    plugin_host->ForEachStatus([&installed_runs](const plugins::PluginStatus& status) {
      installed_runs = installed_runs || (!status.built_in && status.enabled && !status.error && status.generation > 0);
    });
    if (installed_runs) analytics->Record(analytics::Milestone::kPlugin, "");
  }
  if (mcp.IsClientAttached()) analytics->Record(analytics::Milestone::kMcp, "");
  analytics->Tick();
}

GuiFrame App::Impl::RunGuiFrame(int32_t width, int32_t height, float pixel_scale) {
  application::SessionFrame session_frame = session.BuildFrame();
  GuiFrame frame;
  frame.presentation = std::move(session_frame.presentation);
  frame.view = std::move(session_frame.viewport);
  // A material file read in the background is added once it is there; the next frame shows it.
  if (std::optional<application::CreateMaterialAction> imported =
          state.material_files.TakeImported(frame.presentation.model_serial)) {
    ApplyAction(context, application::Action(std::move(*imported)));
  }
  frame.presentation.material_files = state.material_files.Present();
  scripts.Present(frame.presentation);
  if (plugin_coordinator) plugin_coordinator->FillPresentation(frame.presentation);
  frame.presentation.save_prompt_pending = save_workflow.ShouldPromptDiscard(session.HasPendingReplacement());
  if (const auto& overwrite = save_workflow.OverwritePath()) {
    frame.presentation.overwrite_prompt_name = PathToUtf8(overwrite->filename());
  }
  if (frame.presentation.window_title != window_title) {
    window_title = frame.presentation.window_title;
    platform::SetWindowTitle(window_title);
  }

  // The first snapshot waits for a drawn interface whose layout has settled, and for any model to load.
  if (!IsBusy() && !state.snapshots.empty() && gui_drawn && gui.IsSettled()) frame.snapshot = state.snapshots.front();

  gui.NewFrame({.width = width,
                .height = height,
                .duration = platform::FrameDuration(),
                .pixel_scale = pixel_scale,
                .content_scale = platform::ContentScale()});
  frame.actions = gui.Draw(frame.presentation, mcp.GetAutomationPresentation());
  gui_drawn = true;
  // Without the interface in captures, pointer positions are the view's own.
  session.SetViewportRect(mcp.IncludesInterface() ? gui.ViewportRect() : std::nullopt);
  const bool interface_idle = frame.actions.empty() && gui.IsSettled() && !frame.presentation.camera_gliding &&
                              !frame.presentation.scenes_playing;
  frame.automation = mcp.PlanCaptures(IsBusy(), frame.snapshot.has_value(), interface_idle, frame.presentation);
  const bool automation_capture = frame.automation.screenshot || frame.automation.record_frame;
  // The one offscreen target serves one capture a frame; the feedback screenshot waits for a free one.
  frame.feedback_capture = !IsBusy() && state.feedback_requested && !frame.snapshot && !automation_capture;
  if (automation_capture) {
    frame.interface_offscreen = mcp.IncludesInterface();
  } else {
    frame.interface_offscreen =
        frame.feedback_capture || (frame.snapshot && frame.snapshot->kind == SnapshotKind::kWindow);
  }

  if (pending_model_path && gui.IsSettled()) {
    const std::filesystem::path path = *std::exchange(pending_model_path, std::nullopt);
    watching_model_load = true;
    OpenModelFile(context, path);
  }
  gui.ApplyCursor(session.GetViewportCursor());

  const gui::EnvironmentSettings environment = gui.Environment();
  frame.view.environment = ViewEnvironment(environment);
  frame.view.shading_mode = environment.shading;
  return frame;
}

void App::Impl::DrawWindow(const GuiFrame& frame) {
  // Behind the loading screen the view shows nothing, yet would cost the software rasteriser a whole frame at every
  // frame of the load, on the cores the load runs on.
  const bool view_shows = frame.interface_offscreen || !gui.CoversWindow();
  if (view_shows) renderer.RenderShadowMap(frame.view);
  gfx::BeginPass({.action = ViewPassAction(), .swapchain = platform::CurrentSwapchain(), .label = "window"});
  if (view_shows) renderer.DrawView(frame.view);
  if (!frame.interface_offscreen) gui.Render();
  gfx::EndPass();
}

bool App::Impl::RenderSnapshot(const GuiFrame& frame) {
  const bool automation = frame.automation.screenshot || frame.automation.record_frame;
  if (!frame.snapshot && !automation && !frame.feedback_capture) return false;
  std::function<void()> draw_interface;
  if (frame.interface_offscreen) draw_interface = [this] { gui.Render(); };
  const std::optional<application::ExportImageAction> settings = frame.snapshot ? frame.snapshot->image : std::nullopt;
  auto rendered = app::RenderSnapshot(renderer, snapshot_target, frame.view, settings, draw_interface);
  if (!rendered) {
    ReportError("Could not prepare snapshot: " + rendered.error());
    return false;
  }
  return true;
}

void App::Impl::ProcessSnapshot(const GuiFrame& frame, bool rendered) {
  if (!frame.snapshot) return;
  const QueuedSnapshot& snapshot = *frame.snapshot;
  const std::string path = PathToUtf8(snapshot.path);
  bool written = false;
  if (rendered) {
    auto write = WriteSnapshot(snapshot_target, snapshot);
    written = write.has_value();
    if (written) {
      spdlog::info("Wrote snapshot '{}'.", path);
    } else {
      ReportError("Could not capture snapshot '" + path + "': " + write.error());
    }
  }
  // The run that asked for a capture on its command line fails without it; the other captures go on.
  if (!written && snapshot.quit_when_done) exit_with_failure = true;
  state.snapshots.pop_front();
  if (state.snapshots.empty() && snapshot.quit_when_done) platform::Quit();
}

// The feedback window opens on what the user saw when asking, interface included; without a frame it opens with the
// reason instead.
void App::Impl::ProcessFeedbackCapture(const GuiFrame& frame, bool rendered) {
  if (!frame.feedback_capture) return;
  state.feedback_requested = false;
  std::expected<image::ImageBitmap, std::string> capture = std::unexpected("the workspace could not be captured");
  if (rendered) {
    if (auto pixels = snapshot_target.ReadPixels()) {
      const auto [width, height] = snapshot_target.GetSize();
      capture = image::ImageBitmap{.width = width, .height = height, .pixels = std::move(*pixels)};
    }
  }
  gui.OfferFeedbackScreenshot(std::move(capture), session.GetDocumentPath());
}

// While a recording runs, every frame is rendered at its size without guides on an opaque background and captured.
void App::Impl::CaptureAnimationFrame(const GuiFrame& frame) {
  const auto size = recorder.GetFrameSize();
  if (!size) return;
  const application::ExportImageAction settings{.width = static_cast<uint32_t>(size->width),
                                                .height = static_cast<uint32_t>(size->height)};
  if (auto rendered = app::RenderSnapshot(renderer, snapshot_target, frame.view, settings, {}); !rendered) {
    ReportError("Could not prepare snapshot: " + rendered.error());
    recorder.Stop();
    return;
  }
  recorder.CaptureFrame([this] { return snapshot_target.ReadPixels(); }, frame.presentation);
}

// A model named on the command line that does not load fails the run; snapshots of it are not taken.
void App::Impl::CheckCommandLineModel() {
  if (!watching_model_load || session.IsBusy()) return;
  watching_model_load = false;
  if (session.GetLoadState() != application::LoadState::kFailed) return;
  exit_with_failure = true;
  const auto dropped =
      std::erase_if(state.snapshots, [](const QueuedSnapshot& snapshot) { return snapshot.quit_when_done; });
  if (dropped > 0) platform::Quit();
}

bool App::Impl::CompleteFileDialog() {
  auto finished = gui.TakeFileDialogResult();
  if (finished) app::CompleteFileDialog(context, *finished);
  return finished.has_value();
}

}  // namespace app
