// The App in a real window under a virtual X server, driven through its event entry frame by frame: a script of
// steps, each run after a frame until it reports done, with the window's pixels read back after the frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "detail/AppImpl.h"
#include "foundation/image/ImageBitmap.h"
#include "platform/Window.h"
#include "platform/WindowEvent.h"
#include "xtest/XTestDriver.h"

namespace app::window_test {

// A point of the window in framebuffer pixels.
struct WindowPoint {
  float x = 0;
  float y = 0;
};

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// One step of a script: called after each frame until it returns true.
using Step = std::function<bool()>;

class AppWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the App with the options (its data folder in the test's folder) through the steps, then quits it the
  // usual way unless a step ended the run. Returns the App's exit code, or -1 when the window did not open.
  int Run(AppOptions options, std::vector<Step> steps);

  // Steps.
  static Step Frames(int count);
  static Step Do(std::function<void()> action);
  // Waits until the condition holds; the run fails after `frame_limit` frames.
  static Step WaitFor(std::function<bool()> condition, const char* what, int frame_limit = 600);
  // The steps one after another, as one step.
  static Step Sequence(std::vector<Step> steps);
  // Opens the command palette the way a user does, with Shift+S.
  Step OpenCommandPalette();
  // Clicks the Sun panel's "Real sun" switch. The content's scroll bar comes and goes with the mode a frame late,
  // so the switch is placed once the layout has settled.
  Step ClickRealSun();

  // Input through the App's event entry, in framebuffer pixels.
  void Send(platform::WindowEvent event);
  void Key(int32_t key, uint32_t modifiers = 0, bool repeat = false);
  void KeyDown(int32_t key, uint32_t modifiers = 0, bool repeat = false);
  void KeyUp(int32_t key, uint32_t modifiers = 0);
  void Type(std::string_view text);
  void MoveTo(float x, float y);
  void Click(float x, float y, int32_t button = platform::kMouseLeft);
  // A button held down at the point, for a drag that later moves and lets go.
  void Press(float x, float y, int32_t button = platform::kMouseLeft);
  void Release(int32_t button = platform::kMouseLeft);

  // The window point `x`, `y` view pixels from the top-left corner of the part of the 3D view the tool bar, the
  // status bar and the column of panels leave uncovered. Scripts place their clicks in the view by it, so that
  // they reach the view whatever the panels open; a point outside the view fails the test.
  [[nodiscard]] WindowPoint ViewPoint(float x, float y) const;
  void MoveInView(float x, float y);
  void ClickInView(float x, float y, int32_t button = platform::kMouseLeft);

  // Real input through the X server, as a user's reaches the window, at window coordinates. Each waits until the
  // server has handled it; the window reads it on a later frame.
  void RealMoveTo(int x, int y);
  void RealClick(unsigned button = xtest::kLeftButton);
  void RealPress(unsigned button = xtest::kLeftButton);
  void RealRelease(unsigned button = xtest::kLeftButton);
  void RealKey(uint64_t keysym);
  // The key with Shift held around it.
  void RealShiftKey(uint64_t keysym);
  // Printable ASCII typed key by key, Shift held where the US layout needs it; all of it reaches the window
  // together, in the frame after the step.
  void RealType(std::string_view text);
  // Drops the file in the view the way another program's drag does, through the X server; the program's answer
  // to the drag is to be `answer`.
  Step RealDrop(const std::filesystem::path& path,
                xtest::XTestDriver::DropState answer = xtest::XTestDriver::DropState::kFinished);

  // The window's pixels after the last frame, rows from the top.
  [[nodiscard]] Rgb PixelAt(int x, int y) const;
  // Kept beside the test executable for a person to look at.
  void SaveScreenshot(const std::string& name) const;

  // While resting, the script lets the App decide when the next frame comes; otherwise frames follow each other so
  // that the steps run.
  void SetResting(bool resting) { resting_ = resting; }

  App::Impl& Impl() { return app_->Internals(); }
  [[nodiscard]] application::PresentationState Presentation() { return Impl().session.BuildPresentation(); }
  // Two 2 m squares at right angles (four triangles), so the view shows something to export.
  void AddFold();
  // The presentation with the plugin group the interface draws from.
  [[nodiscard]] application::PresentationState PluginState();
  // Waits until the interface settled and the plugins have loaded, so menus hold their plugin rows.
  Step PluginsLoaded();
  // The File menu's rows of plugin file formats, importers or exporters.
  [[nodiscard]] int PluginFormatRows(bool exports);

  std::filesystem::path folder_;
  image::ImageBitmap window_;
  // The window Run opens.
  platform::WindowDesc window_desc_;

 private:
  void ReadWindow();
  xtest::XTestDriver& RealInput();
  platform::WindowEvent Event(platform::EventType type) const;

  App* app_ = nullptr;
  bool resting_ = false;
  std::optional<xtest::XTestDriver> real_input_;
  xtest::XTestDriver::DropState drop_ = xtest::XTestDriver::DropState::kWaiting;
  float pointer_x_ = 0;
  float pointer_y_ = 0;
};

}  // namespace app::window_test
