// The event callback: keys re-read through the keyboard layout, pointer moves coalesced to one per frame, the
// interface first, the quit guard, dropped files, and the viewport last.
#include "app/FileDrop.h"
#include "app/FrameRest.h"
#include "app/KeyTranslation.h"
#include "app/StartupHandOuts.h"
#include "app/ViewportInput.h"
#include "detail/AppImpl.h"
#include "platform/Window.h"

namespace app {

void App::OnEvent(const platform::WindowEvent& event) {
  Impl& impl = *impl_;
  impl.frames_owed = kFramesAfterInput;
  // A recovery copy waits for a pause in the user's input.
  if (platform::IsUserInput(event.type)) impl.recovery.NoteInput();
  const platform::WindowEvent translated = TranslateKeyEvent(event, platform::KeyLayoutCharacter);
  if (translated.type == platform::EventType::kMouseMove && !impl.session.WantsEveryPointerMove()) {
    impl.stored_move.StoreMove(translated);
    return;
  }
  // Everything else reaches the viewport after the move that came before it.
  if (auto move = impl.stored_move.TakeMove()) impl.HandleEvent(*move);
  impl.HandleEvent(translated);
}

void App::Impl::HandleEvent(const platform::WindowEvent& event, bool synthetic) {
  if (event.type == platform::EventType::kQuitRequested && GuardQuit()) return;
  if (scripts.SwallowsEvent(event)) return;
  if (gui.HandleEvent(event)) {
    // A dialog holds the interface: the drop is not taken, and its source hears so.
    if (event.type == platform::EventType::kFilesDropped) platform::RefuseDrop();
    if (synthetic) mcp.NoteInputHandled();
    UpdateCursor();
    return;
  }
  if (event.type == platform::EventType::kFilesDropped) {
    if (!HandleFileDrop(context, platform::DroppedFilePaths())) platform::RefuseDrop();
    return;
  }
  const std::optional<application::ViewportEvent> input = ToViewportInput(event);
  if (!input) return;
  gui::InputCapture capture = gui.GetInputCapture();
  const bool pointer_press = event.type == platform::EventType::kMouseDown ||
                             event.type == platform::EventType::kMouseScroll ||
                             event.type == platform::EventType::kMouseUp;
  if (event.type == platform::EventType::kMouseDown || event.type == platform::EventType::kMouseScroll) {
    capture.mouse = gui.TakesPress(event);
  }
  const bool typing = event.type == platform::EventType::kKeyDown || event.type == platform::EventType::kChar;
  if (synthetic && ((pointer_press && capture.mouse) || (typing && capture.keyboard))) mcp.NoteInputHandled();
  const cgmath::Size<int32_t> size = mcp.ViewportSize({platform::FramebufferWidth(), platform::FramebufferHeight()});
  scripts.WithEscapeStop(window_title, [&] {
    session.HandleViewportEvent(*input, ViewportCapture(capture.mouse, capture.keyboard, IsBusy()), size.width,
                                size.height, mcp.PixelScale(platform::PixelScale()));
  });
  if (synthetic) mcp.MergeInputOutcome(session.GetInputOutcome());
  UpdateCursor();
}

// True when the quit was cancelled: a window with unsaved work asks on its own, or the save workflow asks about
// the document's changes.
bool App::Impl::GuardQuit() {
  if (gui.InterceptQuit()) {
    platform::CancelQuit();
  } else if (session.HasUnsavedChanges() || save_workflow.IsQuitPending()) {
    platform::CancelQuit();
    save_workflow.RequestQuit();
  } else {
    return false;
  }
  ReleaseInput();
  return true;
}

// Keys and buttons held when a prompt appears would otherwise stay down in the interface and the active tool.
void App::Impl::ReleaseInput() {
  platform::WindowEvent unfocused;
  unfocused.type = platform::EventType::kUnfocused;
  unfocused.frame_count = platform::FrameCount();
  unfocused.window_width = unfocused.framebuffer_width = platform::FramebufferWidth();
  unfocused.window_height = unfocused.framebuffer_height = platform::FramebufferHeight();
  gui.HandleEvent(unfocused);
  if (auto input = ToViewportInput(unfocused)) {
    const gui::InputCapture capture = gui.GetInputCapture();
    session.HandleViewportEvent(*input, ViewportCapture(capture.mouse, capture.keyboard, false),
                                unfocused.framebuffer_width, unfocused.framebuffer_height, platform::PixelScale());
  }
}

void App::Impl::UpdateCursor() {
  gui.ApplyCursor(session.GetViewportCursor());
}

}  // namespace app
