// Runs the windowless platform loop for real and checks its callback order, reported sizes,
// resting, quitting, clipboard, drawing and frame pacing. Each test passes callbacks to
// RunHeadless, which returns once a frame calls Quit or a quit request goes uncancelled; the
// callbacks record into locals that are checked afterwards. Tests that use OpenGL directly do so
// inside the callbacks, while the run's context exists. The macro has to precede the GL header,
// which declares the function prototypes only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "platform/Window.h"

namespace {

using platform::EventType;
using platform::WindowCallbacks;
using platform::WindowDesc;
using platform::WindowEvent;

TEST(HeadlessRun, CallsInitFramesAndCleanupInOrderWithTheDescribedSizes) {
  std::vector<std::string> calls;
  gfx::Swapchain swapchain;
  const auto run = platform::RunHeadless({.width = 320, .height = 200, .sample_count = 4},
                                         {.init = [&] { calls.push_back("init"); },
                                          .frame =
                                              [&] {
                                                // The count starts at 0, so quitting at 2 gives
                                                // three frames. The frame that quits still finishes,
                                                // and cleanup follows it.
                                                calls.push_back("frame " + std::to_string(platform::FrameCount()));
                                                // Copied out so that the description can be checked
                                                // after the run, when CurrentSwapchain no longer
                                                // reports a framebuffer.
                                                swapchain = platform::CurrentSwapchain();
                                                EXPECT_EQ(platform::FramebufferWidth(), 320);
                                                EXPECT_EQ(platform::FramebufferHeight(), 200);
                                                EXPECT_EQ(platform::PixelScale(), 1.0f);
                                                // A nominal duration, expected exactly and not
                                                // measured from the clock.
                                                EXPECT_DOUBLE_EQ(platform::FrameDuration(), 1.0 / 60.0);
                                                if (platform::FrameCount() == 2) platform::Quit();
                                              },
                                          .event = [&](const WindowEvent&) { calls.push_back("event"); },
                                          .cleanup = [&] { calls.push_back("cleanup"); }});
  ASSERT_TRUE(run.has_value()) << run.error();
  // Comparing the whole list also shows that Quit raised no event.
  EXPECT_EQ(calls, (std::vector<std::string>{"init", "frame 0", "frame 1", "frame 2", "cleanup"}));
  EXPECT_EQ(swapchain.width, 320);
  EXPECT_EQ(swapchain.height, 200);
  EXPECT_EQ(swapchain.sample_count, 4);
  EXPECT_NE(swapchain.gl_framebuffer, 0u);
  // Outside a run the queries answer as for no window.
  EXPECT_EQ(platform::FramebufferWidth(), 0);
  EXPECT_EQ(platform::CurrentSwapchain().gl_framebuffer, 0u);
}

TEST(HeadlessRun, RestsAFiniteRestAndSkipsAWaitForEventsThatNeverCome) {
  constexpr double kRest = 0.05;
  const struct {
    const char* what;
    double rest;
    // Only a lower bound, so a slow machine cannot fail the test.
    double least_seconds;
  } cases[] = {
      {"a finite rest after each of three frames", kRest, 3 * kRest},
      {"until the next event", std::numeric_limits<double>::infinity(), 0.0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // A steady clock is unaffected by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    const auto run = platform::RunHeadless({.width = 8, .height = 8}, {.frame = [&] {
                                             platform::RestAfterFrame(test.rest);
                                             // Quitting at count 3 means a fourth frame, so three
                                             // full rests lie before it: 3 * 0.05 gives 0.15
                                             // seconds. In the endless case no event would ever
                                             // end the wait, so reaching the checks at all is the
                                             // proof.
                                             if (platform::FrameCount() == 3) platform::Quit();
                                           }});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), test.least_seconds);
  }
}

// Runs frames until a quit request has been answered `requests` times, cancelling all but the last.
struct QuitRequests {
  // Quit requests seen by the event callback, including the last one, which is let through.
  int requests = 0;
  int cancelled = 0;
  // Every event received, of whatever type, so that stray ones show up in the count.
  std::vector<WindowEvent> events;
  uint64_t frames = 0;
};

// With `requests` at 3, the first two frames' requests are cancelled and the third ends the run,
// leaving `cancelled` at 2 and `frames` at 3.
QuitRequests AskToQuit(int requests) {
  QuitRequests seen;
  const auto run =
      platform::RunHeadless({.width = 64, .height = 48}, {.frame =
                                                              [&] {
                                                                ++seen.frames;
                                                                // Requested in every frame, so a run that ignores the
                                                                // answer would run on forever.
                                                                if (seen.frames < 100) platform::RequestQuit();
                                                                // A backstop: if requests had no effect, the run
                                                                // would end at frame 100 and fail on its counts
                                                                // instead of hanging.
                                                                if (seen.frames >= 100) platform::Quit();
                                                              },
                                                          .event =
                                                              [&](const WindowEvent& event) {
                                                                seen.events.push_back(event);
                                                                if (event.type != EventType::kQuitRequested) return;
                                                                // Counted before comparing, so the request that
                                                                // brings the count up to `requests` is not
                                                                // cancelled.
                                                                if (++seen.requests < requests) {
                                                                  ++seen.cancelled;
                                                                  platform::CancelQuit();
                                                                }
                                                              }});
  // An ASSERT would not compile here, because it returns without a value and this function returns
  // one.
  EXPECT_TRUE(run.has_value()) << run.error();
  return seen;
}

TEST(HeadlessRun, AQuitRequestEndsTheRunUnlessCancelled) {
  const QuitRequests once = AskToQuit(1);
  EXPECT_EQ(once.frames, 1u);
  // Has to be fatal, since the lines below index the first event.
  ASSERT_EQ(once.events.size(), 1u);
  EXPECT_EQ(once.events[0].type, EventType::kQuitRequested);
  EXPECT_EQ(once.events[0].framebuffer_width, 64);
  EXPECT_EQ(once.events[0].window_height, 48);

  const QuitRequests third = AskToQuit(3);
  EXPECT_EQ(third.cancelled, 2);
  EXPECT_EQ(third.frames, 3u);
}

TEST(HeadlessRun, ClipboardKeepsTextAndCursorsDoNothing) {
  std::string read;
  // Starts at a non-zero value, so the 0 checked at the end must have come from CreateCursor.
  platform::CursorId cursor = 1;
  const auto run = platform::RunHeadless({.width = 8, .height = 8}, {.frame = [&] {
                                           // The non-ASCII letter shows that multi-byte text comes
                                           // back unchanged.
                                           platform::SetClipboardText("zwölf");
                                           read = platform::GetClipboardText();
                                           cursor = platform::CreateCursor(1, 1, {0, 0, 0, 255}, 0, 0);
                                           platform::SetStandardCursor(platform::StandardCursor::kIBeam);
                                           platform::SetWindowTitle("ignored");
                                           platform::Quit();
                                         }});
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(read, "zwölf");
  EXPECT_EQ(cursor, 0u);
}

// The headless framebuffer's pixel at (x, y), resolved from its samples.
std::array<uint8_t, 4> ResolvedPixel(const gfx::Swapchain& swapchain, int x, int y) {
  // glReadPixels cannot read a multisampled framebuffer, so the samples are first resolved by a
  // blit into a temporary single-sample one. Needs a current GL context, hence the call from
  // within a frame.
  GLuint resolved = 0;
  GLuint color = 0;
  glGenFramebuffers(1, &resolved);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  // As large as the source, because a blit that resolves samples may not scale.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, swapchain.width, swapchain.height);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  // The blit copies from the read binding to the draw binding, so the two framebuffers are bound
  // separately.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, swapchain.gl_framebuffer);
  glBlitFramebuffer(0, 0, swapchain.width, swapchain.height, 0, 0, swapchain.width, swapchain.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The resolved copy was bound only for drawing; without this, the read would still address the
  // multisampled source.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved);
  std::array<uint8_t, 4> pixel{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  // Resets both the read and draw bindings before the temporary objects are deleted, so later code
  // starts from framebuffer 0.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &resolved);
  glDeleteRenderbuffers(1, &color);
  return pixel;
}

TEST(HeadlessRun, APassWithoutAttachmentsDrawsIntoTheHeadlessFramebuffer) {
  std::array<uint8_t, 4> pixel{};
  const auto run =
      platform::RunHeadless({.width = 40, .height = 30, .sample_count = 4},
                            {.init = [] { ASSERT_TRUE(gfx::Setup({}).has_value()); },
                             .frame =
                                 [&] {
                                   gfx::PassAction action;
                                   // The green value 0.5 falls between two byte values, 0.5 * 255
                                   // = 127.5, which is why it is compared with a tolerance of 1
                                   // while the other channels are exact.
                                   action.colors[0].clear_value = {1.0f, 0.5f, 0.0f, 1.0f};
                                   gfx::BeginPass({.action = action, .swapchain = platform::CurrentSwapchain()});
                                   gfx::EndPass();
                                   // Read after EndPass, so the clear belongs to a finished pass,
                                   // and before the run ends and takes the framebuffer with it.
                                   // The point (20, 15) is the middle of the 40 by 30 image.
                                   pixel = ResolvedPixel(platform::CurrentSwapchain(), 20, 15);
                                   platform::Quit();
                                 },
                             .cleanup = [] { gfx::Shutdown(); }});
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(pixel[0], 255);
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 0);
  EXPECT_EQ(pixel[3], 255);
}

// Frames run back to back, yet never ahead of the drawing: by the time a frame starts, the one two before it has
// been drawn, as a window's swap chain would have it. A run that let them queue up drew every frame of a long load
// before the one that mattered.
TEST(HeadlessRun, AFrameStartsOnlyOnceTheFrameTwoBeforeItHasBeenDrawn) {
  constexpr int kFrames = 12;
  // One fence for each frame so far, so in frame n the entry n - 2 belongs to the frame two
  // before.
  std::vector<GLsync> issued;
  std::vector<GLenum> seen;
  const auto run =
      platform::RunHeadless({.width = 1024, .height = 1024, .sample_count = 4},
                            {.frame =
                                 [&] {
                                   // The zero timeout only polls. An already signalled fence
                                   // therefore shows that the run itself held the frame back, not
                                   // that this call waited for the drawing.
                                   if (issued.size() >= 2)
                                     seen.push_back(glClientWaitSync(issued[issued.size() - 2], 0, 0));
                                   glBindFramebuffer(GL_FRAMEBUFFER, platform::CurrentSwapchain().gl_framebuffer);
                                   // Enough clears of a large multisampled framebuffer to keep a software rasteriser
                                   // busy.
                                   for (int clear = 0; clear < 40; ++clear) {
                                     // Alternates between black and red, so no clear repeats the
                                     // colour of the one before it.
                                     glClearColor(static_cast<float>(clear % 2), 0.0f, 0.0f, 1.0f);
                                     glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                                   }
                                   // Placed after the clears, so it signals only once all of this
                                   // frame's drawing is complete.
                                   issued.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
                                   if (issued.size() == kFrames) platform::Quit();
                                 },
                             .cleanup =
                                 [&] {
                                   // Deleted in cleanup, while the context that owns the fences
                                   // still exists.
                                   for (GLsync sync : issued) glDeleteSync(sync);
                                 }});
  ASSERT_TRUE(run.has_value()) << run.error();
  // The first two frames have nothing to check, leaving 10 of 12. Without this count, an empty
  // list would pass the loop below unnoticed.
  ASSERT_EQ(seen.size(), static_cast<size_t>(kFrames - 2));
  for (const GLenum status : seen) EXPECT_EQ(status, static_cast<GLenum>(GL_ALREADY_SIGNALED));
}

}  // namespace
