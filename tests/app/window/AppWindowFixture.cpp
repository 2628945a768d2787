/*
 * Runs an App in a window on the test's own thread and lets a script act between its frames. Each
 * frame callback draws the App, copies the window's pixels into window_, then calls steps in order
 * until one is not done. Steps act on the App through app_, which is set just for the length of
 * Run, so the input helpers work only from inside a script. Simulated input goes straight into
 * OnEvent at the position kept in pointer_x_ and pointer_y_, while the Real functions go through
 * the X server and reach the App on a later frame.
 */
#include "AppWindowFixture.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MenuGeometry.h"
#include "SunPanelGeometry.h"
#include "model/Entities.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "render/ImageFiles.h"

namespace app::window_test {
namespace {

// Frames a whole script may take; input crosses the X server in a few.
constexpr int kRunFrameLimit = 4000;

}  // namespace

// GTEST_SKIP returns from here, so a skipped test keeps an empty folder_. A derived SetUp that
// writes files has to check IsSkipped() first.
void AppWindowTest::SetUp() {
  if (!std::getenv("QUARVEL_WINDOW_TESTS")) GTEST_SKIP() << "runs under Xvfb: ctest -R AppWindowUnderXvfb";
  // The process id keeps two runs of the same test, side by side on one machine, out of each other's files.
  folder_ = std::filesystem::temp_directory_path() /
            ("app_window_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(::getpid()));
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
}

void AppWindowTest::TearDown() {
  // An empty path means SetUp skipped before choosing a folder, so there is nothing to remove.
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

// Overwrites any app_data the caller set. The callbacks hold references to the locals here, which
// live until RunWindow has returned.
int AppWindowTest::Run(AppOptions options, std::vector<Step> steps) {
  options.app_data = folder_ / "data";
  // A plain start would greet the user; the scripts drive the window from an empty model instead.
  setenv("QUARVEL_WELCOME", "off", 1);
  App app(std::move(options));
  app_ = &app;
  // An earlier run in the same test may have ended while resting, and a resting script would not
  // be given frame after frame.
  resting_ = false;
  size_t step = 0;
  int frames = 0;
  const platform::WindowCallbacks callbacks{
      .init = [&app] { app.Initialize(); },
      .frame =
          [&] {
            // The order matters: steps run after the draw and the read-back, so PixelAt and
            // SaveScreenshot show the frame just drawn, and input sent by a step shows up in the
            // next one.
            app.Frame();
            ReadWindow();
            if (++frames > kRunFrameLimit) {
              ADD_FAILURE() << "the script did not finish; it stopped at step " << step;
              platform::Quit();
              return;
            }
            while (step < steps.size() && steps[step]()) ++step;
            // Steps that finish at once share one frame, as the loop goes on until a step returns
            // false. An empty script quits on its first frame.
            if (step == steps.size()) platform::Quit();
            if (!resting_) platform::RestAfterFrame(0);
          },
      .event = [&app](const platform::WindowEvent& event) { app.OnEvent(event); },
      .cleanup = [&app] { app.Cleanup(); },
  };
  auto run = platform::RunWindow(window_desc_, callbacks);
  // The App is destroyed when this function returns, so the pointer must not outlive the run.
  app_ = nullptr;
  if (!run) {
    ADD_FAILURE() << run.error();
    return -1;
  }
  return app.ExitCode();
}

// Frames(2) answers false, false, true. Its first call comes in the same frame in which the step
// before it finished, so two more frames are drawn before the next step runs.
Step AppWindowTest::Frames(int count) {
  return [count]() mutable { return count-- <= 0; };
}

// The position is kept in the closure, so a later frame resumes at the unfinished step and
// finished ones are not called again.
Step AppWindowTest::Sequence(std::vector<Step> steps) {
  return [steps = std::move(steps), next = size_t{0}]() mutable {
    while (next < steps.size() && steps[next]()) ++next;
    return next == steps.size();
  };
}

Step AppWindowTest::ClickRealSun() {
  // Shared because the position is found in one step and used in another, several frames later.
  auto target = std::make_shared<ImVec2>();
  return Sequence({Frames(3), Do([this, target] {
                     const ImGuiWindow* content = LowerPaneContent();
                     ASSERT_NE(content, nullptr);
                     *target = RealSunSwitch(*content);
                     MoveTo(target->x, target->y);
                   }),
                   Frames(2), Do([this, target] { Click(target->x, target->y); })});
}

// The key press and its character are sent in the same frame, as a keyboard would deliver them.
// The release waits until the popup is open.
Step AppWindowTest::OpenCommandPalette() {
  constexpr int32_t kLetterS = 'S';
  return Sequence({
      Do([this] { KeyDown(kLetterS, platform::kModifierShift); }),
      Do([this] {
        platform::WindowEvent event = Event(platform::EventType::kChar);
        event.char_code = 'S';
        event.modifiers = platform::kModifierShift;
        Send(event);
      }),
      WaitFor([] { return FrontPopup() != nullptr; }, "the command palette"),
      Do([this] { KeyUp(kLetterS, platform::kModifierShift); }),
  });
}

// An ASSERT that fails inside the action leaves only the action; the step still counts as done and
// the script goes on.
Step AppWindowTest::Do(std::function<void()> action) {
  return [action = std::move(action)] {
    action();
    return true;
  };
}

Step AppWindowTest::WaitFor(std::function<bool()> condition, const char* what, int frame_limit) {
  // The text is kept as a bare pointer, so it must outlive the script, as a string literal does.
  // With a limit of 3, the third call that finds the condition false records the failure and
  // returns true, so the later steps still run.
  return [condition = std::move(condition), what, frame_limit]() mutable {
    if (condition()) return true;
    if (--frame_limit > 0) return false;
    ADD_FAILURE() << "gave up waiting for " << what;
    return true;
  };
}

platform::WindowEvent AppWindowTest::Event(platform::EventType type) const {
  platform::WindowEvent event;
  event.type = type;
  event.frame_count = platform::FrameCount();
  event.mouse_x = pointer_x_;
  event.mouse_y = pointer_y_;
  // Both sizes are in framebuffer pixels, which matches the units of the mouse position.
  event.window_width = event.framebuffer_width = platform::FramebufferWidth();
  event.window_height = event.framebuffer_height = platform::FramebufferHeight();
  return event;
}

void AppWindowTest::Send(platform::WindowEvent event) {
  app_->OnEvent(event);
}

void AppWindowTest::KeyDown(int32_t key, uint32_t modifiers, bool repeat) {
  platform::WindowEvent event = Event(platform::EventType::kKeyDown);
  event.key_code = key;
  event.modifiers = modifiers;
  event.key_repeat = repeat;
  Send(event);
}

void AppWindowTest::KeyUp(int32_t key, uint32_t modifiers) {
  platform::WindowEvent event = Event(platform::EventType::kKeyUp);
  event.key_code = key;
  event.modifiers = modifiers;
  Send(event);
}

void AppWindowTest::Key(int32_t key, uint32_t modifiers, bool repeat) {
  KeyDown(key, modifiers, repeat);
  KeyUp(key, modifiers);
}

void AppWindowTest::Type(std::string_view text) {
  for (char c : text) {
    platform::WindowEvent event = Event(platform::EventType::kChar);
    // Without the cast a byte above 127 could turn negative where char is signed. Each byte
    // becomes one character event, so the text should be ASCII.
    event.char_code = static_cast<unsigned char>(c);
    Send(event);
  }
}

void AppWindowTest::MoveTo(float x, float y) {
  // Taken before the stored position changes: going from (100, 50) to (130, 40) gives 30 and -10.
  // Event() then reads the new position, so the update has to come before it.
  const float dx = x - pointer_x_;
  const float dy = y - pointer_y_;
  pointer_x_ = x;
  pointer_y_ = y;
  platform::WindowEvent event = Event(platform::EventType::kMouseMove);
  event.mouse_dx = dx;
  event.mouse_dy = dy;
  Send(event);
}

void AppWindowTest::Click(float x, float y, int32_t button) {
  Press(x, y, button);
  Release(button);
}

void AppWindowTest::Press(float x, float y, int32_t button) {
  MoveTo(x, y);
  platform::WindowEvent event = Event(platform::EventType::kMouseDown);
  event.mouse_button = button;
  Send(event);
}

// Lets go wherever the last MoveTo left the pointer, which is what ends a drag.
void AppWindowTest::Release(int32_t button) {
  platform::WindowEvent event = Event(platform::EventType::kMouseUp);
  event.mouse_button = button;
  Send(event);
}

WindowPoint AppWindowTest::ViewPoint(float x, float y) const {
  const float scale = platform::PixelScale();
  const std::optional<application::ViewportRect> view = app_->Internals().gui.ViewportRect();
  if (!view) {
    ADD_FAILURE() << "the 3D view has not been laid out yet";
    return {};
  }
  EXPECT_TRUE(x >= 0 && x < view->width && y >= 0 && y < view->height)
      << "(" << x << ", " << y << ") lies outside the " << view->width << " by " << view->height << " view";
  // The view rectangle is in interface units. With the view at x 40 and a scale of 2, a view x of
  // 300 becomes window pixel 680.
  return {(view->x + x) * scale, (view->y + y) * scale};
}

void AppWindowTest::MoveInView(float x, float y) {
  const WindowPoint point = ViewPoint(x, y);
  MoveTo(point.x, point.y);
}

void AppWindowTest::ClickInView(float x, float y, int32_t button) {
  const WindowPoint point = ViewPoint(x, y);
  Click(point.x, point.y, button);
}

// Connects on first use and keeps the connection for the rest of the test. Without a driver there
// is nothing to return a reference to, so the process aborts.
xtest::XTestDriver& AppWindowTest::RealInput() {
  if (!real_input_) {
    auto driver = xtest::XTestDriver::Open();
    if (!driver) {
      ADD_FAILURE() << driver.error();
      std::abort();
    }
    real_input_.emplace(std::move(*driver));
  }
  return *real_input_;
}

void AppWindowTest::RealMoveTo(int x, int y) {
  // The X server moves the pointer in screen coordinates, so the window's origin is looked up for
  // each move. The simulated position in pointer_x_ and pointer_y_ does not follow.
  const auto origin = RealInput().WindowOrigin(app_->Internals().window_title);
  ASSERT_TRUE(origin.has_value()) << "no window titled " << app_->Internals().window_title;
  RealInput().MovePointer({origin->x + x, origin->y + y});
  RealInput().Sync();
}

void AppWindowTest::RealClick(unsigned button) {
  RealInput().Click(button);
  RealInput().Sync();
}

void AppWindowTest::RealPress(unsigned button) {
  RealInput().PressButton(button);
  RealInput().Sync();
}

void AppWindowTest::RealRelease(unsigned button) {
  RealInput().ReleaseButton(button);
  RealInput().Sync();
}

void AppWindowTest::RealKey(uint64_t keysym) {
  EXPECT_TRUE(RealInput().TapKey(keysym));
  RealInput().Sync();
}

void AppWindowTest::RealShiftKey(uint64_t keysym) {
  EXPECT_TRUE(RealInput().PressKey(XK_Shift_L));
  EXPECT_TRUE(RealInput().TapKey(keysym));
  EXPECT_TRUE(RealInput().ReleaseKey(XK_Shift_L));
  RealInput().Sync();
}

void AppWindowTest::RealType(std::string_view text) {
  // Latin-1 keysyms are the characters' own codes.
  constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  for (const char c : text) {
    // For "a_B" the a goes out plain, while _ and B go out with Shift. The cast is needed because
    // isupper is undefined for negative values.
    const bool shifted = std::isupper(static_cast<unsigned char>(c)) || kShifted.find(c) != std::string_view::npos;
    if (shifted) {
      RealShiftKey(static_cast<unsigned char>(c));
    } else {
      RealKey(static_cast<unsigned char>(c));
    }
  }
}

void AppWindowTest::ReadWindow() {
  const int width = platform::FramebufferWidth();
  const int height = platform::FramebufferHeight();
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // No padding between rows, which the row arithmetic below counts on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  window_.width = width;
  window_.height = height;
  window_.pixels.resize(rows.size());
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // OpenGL delivers the bottom row first, so the rows are turned over: in a window 600 high, row
    // 0 comes from row 599.
    std::copy_n(rows.begin() + static_cast<ptrdiff_t>((height - 1 - y) * row_bytes), row_bytes,
                window_.pixels.begin() + static_cast<ptrdiff_t>(y * row_bytes));
  }
}

Rgb AppWindowTest::PixelAt(int x, int y) const {
  // Four bytes a pixel: in a window 1280 wide, (10, 2) starts at byte 10280. The point must lie
  // inside the window, as nothing checks it here.
  const size_t at = (static_cast<size_t>(y) * window_.width + x) * 4;
  return {window_.pixels[at], window_.pixels[at + 1], window_.pixels[at + 2]};
}

// The drag is pumped once a frame, so the App gets frames in between to answer it. If it never
// ends, drop_ is still kWaiting and the last step fails too.
Step AppWindowTest::RealDrop(const std::filesystem::path& path, xtest::XTestDriver::DropState answer) {
  return Sequence(
      {Do([this, path] {
         const WindowPoint inside = ViewPoint(300, 236);
         ASSERT_TRUE(RealInput().StartFileDrop(
             Impl().window_title, {static_cast<int>(inside.x), static_cast<int>(inside.y)}, {path.string()}));
       }),
       WaitFor([this] { return (drop_ = RealInput().PumpFileDrop()) != xtest::XTestDriver::DropState::kWaiting; },
               "the end of the drop"),
       Do([this, path, answer] { EXPECT_EQ(drop_, answer) << path; })});
}

void AppWindowTest::SaveScreenshot(const std::string& name) const {
  image::ImageBitmap opaque = window_;
  // The frame's alpha is whatever drawing left there and could make the picture see-through. The
  // change is made on a copy, so window_ keeps the pixels as read.
  for (size_t at = 3; at < opaque.pixels.size(); at += 4) opaque.pixels[at] = 255;
  std::filesystem::create_directories("screenshots");
  auto written = render::WritePngFile(std::filesystem::path("screenshots") / (name + ".png"), opaque, false);
  EXPECT_TRUE(written.has_value()) << written.error();
}

void AppWindowTest::AddFold() {
  model::Model& model = Impl().session.GetModel();
  auto operation = model.BeginOperation("Fold");
  ASSERT_TRUE(operation.has_value());
  const std::vector<cgmath::Point3<double>> points{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 2, 2}, {2, 2, 2}};
  // The squares share the edge between points 2 and 3, and run along it in opposite directions, so
  // their sides face consistently across the fold.
  const std::vector<model::MeshPolygon> polygons{{.indices = {0, 1, 2, 3}}, {.indices = {3, 2, 5, 4}}};
  ASSERT_TRUE(model.GetRootEntities().AddMesh(*operation, points, polygons, {}).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
}

application::PresentationState AppWindowTest::PluginState() {
  application::PresentationState state = Presentation();
  // Without a coordinator the state is returned as the session built it.
  if (Impl().plugin_coordinator) Impl().plugin_coordinator->FillPresentation(state);
  return state;
}

Step AppWindowTest::PluginsLoaded() {
  return WaitFor(
      [this] {
        return Impl().gui.IsSettled() && !Impl().IsBusy() && Impl().plugin_coordinator != nullptr &&
               Impl().plugin_coordinator->IsLoaded();
      },
      "the plugins loaded");
}

// Disabled plugins and those with an error are left out. Menu scripts add these counts to the
// fixed rows to find an item by its place from the bottom.
int AppWindowTest::PluginFormatRows(bool exports) {
  int rows = 0;
  for (const extensions::PluginPresentation& plugin : PluginState().plugins) {
    if (!plugin.enabled || !plugin.error.empty()) continue;
    for (const extensions::PluginFileFormatPresentation& format : plugin.file_formats)
      rows += format.exports == exports;
  }
  return rows;
}

}  // namespace app::window_test
