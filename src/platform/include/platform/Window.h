// The window and its run loop: one window with an OpenGL context, four callbacks, and the queries and requests
// that are valid while the loop runs. A headless run drives the same callbacks over an offscreen framebuffer of
// an EGL context without a display, so the program above cannot tell the two apart.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Pass.h"
#include "platform/WindowEvent.h"

namespace platform {

struct WindowDesc {
  int32_t width = 960;
  int32_t height = 640;
  std::string title = "Quarvel";
  int32_t sample_count = 4;
  int32_t swap_interval = 1;
  bool high_dpi = true;
  int32_t max_dropped_files = 2;
  int32_t max_dropped_file_path_length = 8192;
  // The frame duration is the measured one rather than a smoothed average.
  bool measured_frame_duration = false;
};

struct WindowCallbacks {
  std::function<void()> init;
  std::function<void()> frame;
  std::function<void(const WindowEvent&)> event;
  std::function<void()> cleanup;
};

// Opens the window (OpenGL 4.5 core, else 4.1 core with clip control), runs init, then events and frames until
// the window quits, then cleanup. Fails before init, with the reason, when no window can be opened.
[[nodiscard]] std::expected<void, std::string> RunWindow(const WindowDesc& desc, WindowCallbacks callbacks);
// The same loop without a window, on an EGL surfaceless context and an offscreen framebuffer of the described
// size and sample count. It runs until Quit or RequestQuit (a quit request event is sent; cancelling keeps it
// running).
[[nodiscard]] std::expected<void, std::string> RunHeadless(const WindowDesc& desc, WindowCallbacks callbacks);

// Valid while a loop runs.
int32_t FramebufferWidth();
int32_t FramebufferHeight();
// Framebuffer pixels per window coordinate unit.
float PixelScale();
// How much larger than on a standard display the window system asks the interface to be drawn (2 at 192 dpi). On
// X11 it comes from the `Xft.dpi` resource while the framebuffer scale stays 1. 1 without a window.
float ContentScale();
// Seconds of the last frame.
double FrameDuration();
uint64_t FrameCount();
// The pass target the window's content is drawn into: the window's framebuffer, or the headless one.
gfx::Swapchain CurrentSwapchain();
void SetWindowTitle(std::string_view title);
// Asked of the window system at this moment, without reading events, so that work running inside one frame can
// poll them: whether the window has the keyboard focus, and whether Esc is held down. False without a window.
bool IsWindowInFront();
bool IsEscapeDown();
// Esc's presses and releases that reached the window and wait in its queue, oldest first, left there for the
// window's next read of events: a tap shorter than the time between two polls still shows. Empty without a window.
std::vector<QueuedKeyEvent> QueuedEscapeEvents();
// Sends a quit request event; the event handler may cancel it with CancelQuit.
void RequestQuit();
void CancelQuit();
// Ends the loop after this frame without asking.
void Quit();
// Lets the window's loop rest after this frame until an event arrives or `seconds` pass (infinity: until an
// event). Without a call the next frame follows at once; a headless run, which has no events, rests only for a
// finite time.
void RestAfterFrame(double seconds);
// This frame drew nothing, so the window keeps showing the last frame instead of presenting this one.
void KeepLastFrame();
// Ends the window loop's rest from any thread, so that the next frame follows; nothing happens without a window.
void WakeUp();
// The UTF-8 paths of the drop being handled (kFilesDropped).
std::vector<std::string> DroppedFilePaths();
// While a drop is handled: the program does not take its files, and the program it came from is told so.
void RefuseDrop();
void SetClipboardText(std::string_view text);
std::string GetClipboardText();
// The character the key types in the active keyboard layout (unshifted), 0 when none or unknown.
uint32_t KeyLayoutCharacter(int32_t key_code);

enum class StandardCursor : int32_t {
  kArrow = 0,
  kIBeam = 1,
  kCrosshair = 2,
  kPointingHand = 3,
  kResizeEW = 4,
  kResizeNS = 5,
  kResizeAll = 6,
  kResizeNWSE = 7,
  kResizeNESW = 8,
  kNotAllowed = 9,
};
// A cursor made from pixels; 0 is none.
using CursorId = uint32_t;
// RGBA bytes, rows from the top. 0 when the window system refuses it or no window runs.
CursorId CreateCursor(int32_t width, int32_t height, const std::vector<uint8_t>& rgba, int32_t hotspot_x,
                      int32_t hotspot_y);
void DestroyCursor(CursorId cursor);
void SetStandardCursor(StandardCursor cursor);
void SetCustomCursor(CursorId cursor);
void ShowCursor(bool shown);

}  // namespace platform
