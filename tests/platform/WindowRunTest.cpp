#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Window.h"
#include "xtest/XTestDriver.h"
#include "xtest/XftDpi.h"

namespace {

using platform::EventType;
using platform::WindowEvent;

constexpr const char* kTitle = "Window layer test";
// Frames a scripted run may take before it gives up; input crosses the X server in a few.
constexpr uint64_t kFrameLimit = 3000;

// Restores an environment variable when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;
  ~SavedVariable() {
    if (value_) {
      setenv(name_, value_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(WindowOpening, FailsWithAReasonAndNoCallbackWithoutADisplay) {
  const SavedVariable display("DISPLAY");
  setenv("DISPLAY", ":987", 1);
  bool called = false;
  const auto run = platform::RunWindow({.title = kTitle}, {.init = [&] { called = true; },
                                                           .frame = [&] { called = true; },
                                                           .event = [&](const WindowEvent&) { called = true; },
                                                           .cleanup = [&] { called = true; }});
  ASSERT_FALSE(run.has_value());
  EXPECT_NE(run.error(), "");
  EXPECT_FALSE(called);
}

// Runs the real window with a frame script: `step` is called every frame with the frame number and returns
// whether the script is done. Skips unless the run is meant for a virtual X server (see tests/platform/CMakeLists).
class WindowRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("QUARVEL_WINDOW_TESTS")) GTEST_SKIP() << "runs under Xvfb: ctest -R PlatformWindowUnderXvfb";
    auto driver = xtest::XTestDriver::Open();
    ASSERT_TRUE(driver.has_value()) << driver.error();
    driver_.emplace(std::move(*driver));
  }

  void Run(const std::function<bool(uint64_t frame)>& step) {
    const auto run =
        platform::RunWindow({.title = kTitle}, {.init = [&] { initialized_ = true; },
                                                .frame =
                                                    [&] {
                                                      const uint64_t frame = platform::FrameCount();
                                                      if (step(frame) || frame >= kFrameLimit) platform::Quit();
                                                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                                    },
                                                .event =
                                                    [&](const WindowEvent& event) {
                                                      events_.push_back(event);
                                                      if (event.type == EventType::kQuitRequested && cancel_quit_)
                                                        platform::CancelQuit();
                                                    },
                                                .cleanup = [&] { cleaned_up_ = true; }});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_TRUE(initialized_);
    EXPECT_TRUE(cleaned_up_);
  }

  // The first event of the type (and key or button when given).
  std::optional<WindowEvent> Find(EventType type, int32_t code = -1) const {
    for (const WindowEvent& event : events_) {
      if (event.type != type) continue;
      if (code >= 0 && event.key_code != code && event.mouse_button != code) continue;
      return event;
    }
    return std::nullopt;
  }

  xtest::ScreenPoint InWindow(int x, int y) const {
    const auto origin = driver_->WindowOrigin(kTitle);
    EXPECT_TRUE(origin.has_value());
    return origin ? xtest::ScreenPoint{origin->x + x, origin->y + y} : xtest::ScreenPoint{};
  }

  std::optional<xtest::XTestDriver> driver_;
  std::vector<WindowEvent> events_;
  bool cancel_quit_ = false;
  bool initialized_ = false;
  bool cleaned_up_ = false;
};

TEST_F(WindowRun, OpensAtTheDescribedSize) {
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0;
  Run([&](uint64_t) {
    width = platform::FramebufferWidth();
    height = platform::FramebufferHeight();
    scale = platform::PixelScale();
    return true;
  });
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 640);
  EXPECT_EQ(scale, 1.0f);
}

// The display's dpi resource is the window's content scale, kept within what fonts can be baked at; the window
// opens that much larger while its framebuffer scale stays 1, and at the described size when the resource is out
// of range.
TEST_F(WindowRun, ReportsTheDisplaysDpiAsTheContentScale) {
  struct Case {
    const char* dpi;
    float scale;
    int32_t width;
  };
  for (const Case& c : {Case{"96", 1.0f, 960}, Case{"192", 2.0f, 1920}, Case{"144", 1.5f, 1440},
                        Case{"100000", 4.0f, 960}, Case{"12", 0.5f, 960}}) {
    SCOPED_TRACE(c.dpi);
    const xtest::ScopedXftDpi dpi(c.dpi);
    ASSERT_TRUE(dpi.IsSet());
    float content = 0;
    float pixel = 0;
    int32_t width = 0;
    Run([&](uint64_t) {
      content = platform::ContentScale();
      pixel = platform::PixelScale();
      width = platform::FramebufferWidth();
      return true;
    });
    EXPECT_EQ(content, c.scale);
    EXPECT_EQ(pixel, 1.0f);
    EXPECT_EQ(width, c.width);
  }
}

TEST_F(WindowRun, DeliversKeysWithModifiersAndCharactersOnce) {
  Run([&](uint64_t frame) {
    if (frame == 2) {
      driver_->MovePointer(InWindow(200, 100));
      driver_->PressKey(XK_Shift_L);
      driver_->TapKey(XK_a);
      driver_->ReleaseKey(XK_Shift_L);
    }
    return Find(EventType::kKeyUp, GLFW_KEY_LEFT_SHIFT).has_value();
  });
  const auto down = Find(EventType::kKeyDown, GLFW_KEY_A);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->modifiers, platform::kModifierShift);
  EXPECT_FALSE(down->key_repeat);
  EXPECT_EQ(down->window_width, 960);
  EXPECT_EQ(down->framebuffer_height, 640);
  const auto up = Find(EventType::kKeyUp, GLFW_KEY_A);
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(Find(EventType::kKeyUp, GLFW_KEY_LEFT_SHIFT)->modifiers, 0u);
  int characters = 0;
  for (const WindowEvent& event : events_) {
    if (event.type != EventType::kChar) continue;
    ++characters;
    EXPECT_EQ(event.char_code, U'A');
  }
  EXPECT_EQ(characters, 1);
}

TEST_F(WindowRun, DeliversClicksAndMovesAtFramebufferPositions) {
  Run([&](uint64_t frame) {
    if (frame == 2) driver_->MovePointer(InWindow(100, 50));
    if (frame == 10) {
      driver_->MovePointer(InWindow(130, 70));
      driver_->Click(xtest::kLeftButton);
      driver_->Click(xtest::kRightButton);
    }
    return Find(EventType::kMouseUp, platform::kMouseRight).has_value();
  });
  const auto left_down = Find(EventType::kMouseDown, platform::kMouseLeft);
  ASSERT_TRUE(left_down.has_value());
  EXPECT_EQ(left_down->mouse_x, 130);
  EXPECT_EQ(left_down->mouse_y, 70);
  EXPECT_EQ(left_down->modifiers, platform::kModifierLeftButton);
  EXPECT_EQ(Find(EventType::kMouseUp, platform::kMouseLeft)->modifiers, 0u);
  const auto right_down = Find(EventType::kMouseDown, platform::kMouseRight);
  ASSERT_TRUE(right_down.has_value());
  EXPECT_EQ(right_down->modifiers, platform::kModifierRightButton);
  // The move to the click's position reports the way from the previous one.
  std::optional<WindowEvent> last_move;
  for (const WindowEvent& event : events_) {
    if (event.type == EventType::kMouseMove && event.mouse_x == 130) last_move = event;
  }
  ASSERT_TRUE(last_move.has_value());
  EXPECT_EQ(last_move->mouse_y, 70);
  EXPECT_EQ(last_move->mouse_dx, 30);
  EXPECT_EQ(last_move->mouse_dy, 20);
}

TEST_F(WindowRun, ACancelledCloseRequestKeepsTheWindow) {
  std::optional<uint64_t> first_request;
  bool window_kept = false;
  Run([&](uint64_t frame) {
    if (frame == 2) {
      cancel_quit_ = true;
      EXPECT_TRUE(driver_->RequestClose(kTitle));
    }
    if (!first_request && Find(EventType::kQuitRequested)) first_request = frame;
    // Ten frames after the cancelled request the window is still there; then a close that is not cancelled.
    if (first_request && frame == *first_request + 10) {
      window_kept = driver_->WindowOrigin(kTitle).has_value();
      cancel_quit_ = false;
      EXPECT_TRUE(driver_->RequestClose(kTitle));
    }
    return false;
  });
  ASSERT_TRUE(first_request.has_value());
  EXPECT_TRUE(window_kept);
  int requests = 0;
  for (const WindowEvent& event : events_) requests += event.type == EventType::kQuitRequested ? 1 : 0;
  EXPECT_EQ(requests, 2);
  // The close that was not cancelled ended the run well before the frame limit.
  EXPECT_LT(platform::FrameCount(), kFrameLimit);
}

TEST_F(WindowRun, ReadsKeyCharactersThroughTheKeyboardLayout) {
  ASSERT_TRUE(xtest::XTestDriver::SetKeyboardLayout("fr"));
  uint32_t q_key = 0;
  uint32_t a_key = 0;
  Run([&](uint64_t) {
    q_key = platform::KeyLayoutCharacter(GLFW_KEY_Q);
    a_key = platform::KeyLayoutCharacter(GLFW_KEY_A);
    return true;
  });
  EXPECT_TRUE(xtest::XTestDriver::SetKeyboardLayout("us"));
  EXPECT_EQ(q_key, U'a');
  EXPECT_EQ(a_key, U'q');
}

TEST_F(WindowRun, ClipboardRoundTripsThroughTheWindowSystem) {
  std::string read;
  Run([&](uint64_t) {
    platform::SetClipboardText("Maße 3×4");
    read = platform::GetClipboardText();
    EXPECT_NE(platform::CreateCursor(2, 2, std::vector<uint8_t>(16, 255), 1, 1), 0u);
    EXPECT_EQ(platform::CreateCursor(2, 2, std::vector<uint8_t>(15, 255), 1, 1), 0u);
    return true;
  });
  EXPECT_EQ(read, "Maße 3×4");
}

// The press of a quick drag made while a frame is slow keeps where the button went down, not where the pointer
// had got to by the time the frame's events are read.
TEST_F(WindowRun, APressDuringASlowFrameKeepsItsPosition) {
  Run([&](uint64_t frame) {
    if (frame == 2) driver_->MovePointer(InWindow(200, 150));
    if (frame == 10) {
      driver_->PressButton(xtest::kMiddleButton);
      for (int step = 1; step <= 8; ++step) driver_->MovePointer(InWindow(200 + 10 * step, 150 + 5 * step));
      driver_->ReleaseButton(xtest::kMiddleButton);
      driver_->Sync();
      // The frame is slow: every event above waits for the next one.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return Find(EventType::kMouseUp, platform::kMouseMiddle).has_value();
  });
  const auto press = Find(EventType::kMouseDown, platform::kMouseMiddle);
  ASSERT_TRUE(press.has_value());
  EXPECT_NEAR(press->mouse_x, 200, 1);
  EXPECT_NEAR(press->mouse_y, 150, 1);
  const auto release = Find(EventType::kMouseUp, platform::kMouseMiddle);
  EXPECT_NEAR(release->mouse_x, 280, 1);
  EXPECT_NEAR(release->mouse_y, 190, 1);
}

// A frame that lets the loop rest draws no further frame until input comes; a time limit ends the rest on its own.
TEST_F(WindowRun, RestsAfterAFrameUntilAnEventOrTheTimeLimit) {
  using Clock = std::chrono::steady_clock;
  const auto seconds_since = [](Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  Clock::time_point rest_start;
  double timed_rest = 0;
  double reported_duration = 0;
  double input_rest = 0;
  double endless_rest = 0;
  std::thread waker;
  Run([&](uint64_t frame) {
    if (frame == 2) driver_->MovePointer(InWindow(100, 100));
    if (frame == 5) {
      rest_start = Clock::now();
      platform::RestAfterFrame(0.3);
    }
    if (frame == 6) {
      timed_rest = seconds_since(rest_start);
      reported_duration = platform::FrameDuration();
      rest_start = Clock::now();
      // Input from another connection ends the endless rest, and so does a wake-up from another thread.
      driver_->MovePointer(InWindow(140, 120));
      driver_->Sync();
      waker = std::thread([] {
        for (int wake = 0; wake < 2; ++wake) {
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          platform::WakeUp();
        }
      });
      platform::RestAfterFrame(std::numeric_limits<double>::infinity());
    }
    if (frame == 7) {
      input_rest = seconds_since(rest_start);
      rest_start = Clock::now();
      platform::RestAfterFrame(std::numeric_limits<double>::infinity());
    }
    if (frame == 8) endless_rest = seconds_since(rest_start);
    return frame == 8;
  });
  waker.join();
  EXPECT_GE(timed_rest, 0.25);
  EXPECT_LT(timed_rest, 2.0);
  // The frame after a rest reports the rest, so that time driven by frame durations keeps up.
  EXPECT_GE(reported_duration, 0.25);
  EXPECT_LT(input_rest, 0.3);
  EXPECT_GE(endless_rest, 0.35);
  bool moved = false;
  for (const WindowEvent& event : events_) moved |= event.type == EventType::kMouseMove && event.mouse_x == 140;
  EXPECT_TRUE(moved);
}

}  // namespace
