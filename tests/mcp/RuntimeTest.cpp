/*
 * Drives the runtime through whole tool calls and checks the input events it hands out, the
 * replies it writes and the times it asks to wait. In the fixture tests a call goes in as a JSON
 * line, starts when a frame takes input, turns ready after its last input has gone out and a frame
 * is counted, and is answered when the test completes it. Time there is a plain number that tests
 * advance by hand, so pacing is exact. The screenshot tests add a scratch working directory, and
 * the last test uses real pipes and real time to count wake-ups.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/WholeFile.h"
#include "mcp/Runtime.h"

namespace {

using mcp::InputEvent;
using mcp::InputEventKind;
using nlohmann::json;

// The clock and the deadlines count nanoseconds, while tool durations and waits are in
// milliseconds; this converts between them.
constexpr int64_t kMs = 1'000'000;

// A runtime on a fake clock whose waits move the clock on; its output lines are kept parsed.
class RuntimeFixture : public ::testing::Test {
 protected:
  RuntimeFixture()
      : runtime_(mcp::Mode::kAgent, [this](std::string_view line) { lines_.push_back(json::parse(line)); },
                 {.now = [this] { return now_; },
                  .wait =
                      [this](int64_t milliseconds) {
                        waits_.push_back(milliseconds);
                        now_ += milliseconds * kMs;
                        return false;
                      }}) {}

  // Pastes the arguments in unquoted, so they must be valid JSON. The closing line feed ends the
  // message. The call is only queued here; a later Frame starts it.
  void Call(int id, std::string_view tool, std::string_view arguments = "{}") {
    runtime_.AcceptBytes(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                         R"(,"method":"tools/call","params":{"name":")" + std::string(tool) + R"(","arguments":)" +
                         std::string(arguments) + "}}\n");
  }
  // One frame: due input, the render, then completion of a ready request.
  std::vector<InputEvent> Frame(int32_t width = 200, int32_t height = 100) {
    // Input is taken before the frame is counted, because a request turns ready only once a frame
    // has rendered after its input. The 200 by 100 default is also the range that coordinates are
    // checked against.
    auto events = runtime_.TakeInputEvents(width, height);
    runtime_.CountRenderedFrame();
    return events;
  }
  // Empties the store as it reads, so a second call returns only the replies written since the
  // first.
  std::vector<json> TakeLines() { return std::exchange(lines_, {}); }
  // Indexing a const json object by a missing key is undefined, so check that the line is there
  // and is an error reply first.
  std::string ErrorText(const json& line) { return line["result"]["content"][0]["text"].get<std::string>(); }

  int64_t now_ = 1000 * kMs;
  std::vector<int64_t> waits_;
  std::vector<json> lines_;
  // Declared last so that the clock, waits and lines its callbacks use are built before it and
  // destroyed after it.
  mcp::Runtime runtime_;
};

std::vector<InputEventKind> Kinds(const std::vector<InputEvent>& events) {
  std::vector<InputEventKind> kinds;
  for (const InputEvent& event : events) kinds.push_back(event.kind);
  return kinds;
}

TEST_F(RuntimeFixture, HandsOutOneKindPerFrameAndAnswersOnceReady) {
  using enum InputEventKind;
  // A click takes three frames: move, press, release. Handing out one kind per frame lets the
  // application render between them.
  Call(1, "mouse_click", R"({"x":10,"y":20,"capture":false})");
  EXPECT_EQ(Kinds(Frame()), std::vector{kMove});
  EXPECT_FALSE(runtime_.IsReadyToComplete());
  EXPECT_EQ(Kinds(Frame()), std::vector{kButtonDown});
  EXPECT_EQ(Kinds(Frame()), std::vector{kButtonUp});
  EXPECT_TRUE(runtime_.IsReadyToComplete());
  EXPECT_FALSE(runtime_.WantsCapture());
  runtime_.CompleteWithState({.handled = true});
  // With no request left to answer, the second completion does nothing, which is why just one line
  // is expected below.
  runtime_.CompleteWithState({});
  const auto lines = TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["id"], 1);
  EXPECT_EQ(lines[0]["result"]["structuredContent"]["handled"], true);
  EXPECT_EQ(runtime_.ActiveRequest(), nullptr);
}

TEST_F(RuntimeFixture, HandsOutCharactersTogetherAndTracksPointerAndFlags) {
  // The raw string passes the escape on to the JSON parser. It comes back as one character, 233
  // (hex E9), not as its two UTF-8 bytes, so the word gives five events.
  Call(1, "type_text", R"({"text":"h\u00e9llo"})");
  const auto chars = Frame();
  ASSERT_EQ(chars.size(), 5u);
  EXPECT_EQ(chars[1].character, 233u);
  runtime_.CompleteWithState({});
  Call(2, "mouse_button", R"({"x":50,"y":40,"button":"left","state":"down"})");
  Frame();
  const auto down = Frame();
  ASSERT_EQ(down.size(), 1u);
  // The flags describe the state after the event: a press already carries its own button, and a
  // release no longer does.
  EXPECT_EQ(down[0].modifiers, mcp::kHeldLeftButton);
  EXPECT_EQ(runtime_.KnownPointerPosition()->x, 50);
}

TEST_F(RuntimeFixture, EmptyTextCompletesAfterItsFirstFrame) {
  Call(1, "type_text", R"({"text":""})");
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(runtime_.IsReadyToComplete());
  EXPECT_FALSE(runtime_.KnownPointerPosition().has_value());
}

// Completing the key call leaves control held, since its state was "down". The next call fails
// because x = 500 lies outside the 200 pixel width, and the same frame that reports the error
// hands out the key release.
TEST_F(RuntimeFixture, ErrorReleasesHeldInputAtOnce) {
  Call(1, "key", R"({"key":"ctrl","state":"down"})");
  EXPECT_EQ(Frame()[0].modifiers, mcp::kHeldControl);
  runtime_.CompleteWithState({});
  Call(2, "mouse_click", R"({"x":500,"y":20})");
  const auto events = Frame();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEventKind::kKeyUp);
  EXPECT_EQ(events[0].key, mcp::KeyCode::kControl);
  EXPECT_EQ(events[0].modifiers, 0u);
  const auto lines = TakeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["result"]["isError"], true);
  EXPECT_EQ(ErrorText(lines[1]), "coordinates are outside the 200x100 framebuffer");
}

TEST_F(RuntimeFixture, LateDragStepsGoOutTogetherWithTheirOwnMovement) {
  Call(1, "mouse_drag", R"({"fromX":0,"fromY":0,"toX":90,"toY":0,"durationMs":48})");
  Frame();                       // move to the start
  Frame();                       // press
  EXPECT_TRUE(Frame().empty());  // the first step is 16 ms away
  // The 48 ms drag has three steps of 30 pixels, due at 16, 32 and 48 ms. After 40 ms two are
  // late, and both go out in one frame without being merged, ending at x = 60.
  now_ += 40 * kMs;
  const auto steps = Frame();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_FLOAT_EQ(steps[0].dx, 30);
  EXPECT_FLOAT_EQ(steps[1].dx, 30);
  EXPECT_FLOAT_EQ(steps[1].x, 60);
}

TEST_F(RuntimeFixture, RunsCallsOneAfterAnother) {
  Call(1, "camera_get");
  Call(2, "state_get");
  Frame();
  ASSERT_NE(runtime_.ActiveRequest(), nullptr);
  EXPECT_EQ(runtime_.ActiveRequest()->kind, mcp::ToolRequestKind::kCameraGet);
  // The first call is ready by now, but it keeps its place until it is completed; readiness alone
  // doesn't start the next one.
  Frame();
  EXPECT_EQ(runtime_.ActiveRequest()->kind, mcp::ToolRequestKind::kCameraGet);
  runtime_.CompleteWithState({});
  Frame();
  EXPECT_EQ(runtime_.ActiveRequest()->kind, mcp::ToolRequestKind::kStateGet);
}

TEST_F(RuntimeFixture, IsIdleOnlyWithNoCallAndNoInputLeft) {
  EXPECT_TRUE(runtime_.IsIdle());
  Call(1, "camera_get");
  EXPECT_FALSE(runtime_.IsIdle()) << "a queued call";
  Frame();
  EXPECT_FALSE(runtime_.IsIdle()) << "an active call";
  runtime_.CompleteWithState({});
  EXPECT_TRUE(runtime_.IsIdle());
}

TEST_F(RuntimeFixture, QuitIsAnsweredWhenItStarts) {
  Frame();
  Frame();
  Call(4, "quit");
  Frame();
  EXPECT_TRUE(runtime_.TakeQuitRequest());
  EXPECT_FALSE(runtime_.TakeQuitRequest());
  const auto lines = TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  const json& report = lines[0]["result"]["structuredContent"];
  EXPECT_EQ(report["handled"], false);
  EXPECT_EQ(report["committed"], false);
  // The two earlier frames count, but not the one that starts the quit: its reply is written while
  // input is taken, before that frame is counted.
  EXPECT_EQ(report["renderedFrame"], 2);
}

TEST_F(RuntimeFixture, SettlesUntilTheLimitAndHolds) {
  Call(1, "camera_get");
  Frame();
  // Each successful extension makes the request wait for another rendered frame, so it isn't ready
  // until one is counted. At 499 ms the limit of 500 still allows an extension; at 500 it doesn't.
  EXPECT_TRUE(runtime_.ExtendSettle(500));
  EXPECT_FALSE(runtime_.IsReadyToComplete());
  runtime_.CountRenderedFrame();
  now_ += 499 * kMs;
  EXPECT_TRUE(runtime_.ExtendSettle(500));
  runtime_.CountRenderedFrame();
  now_ += 1 * kMs;
  EXPECT_FALSE(runtime_.ExtendSettle(500));
  EXPECT_TRUE(runtime_.IsReadyToComplete());
  runtime_.HoldFor(30);
  EXPECT_FALSE(runtime_.IsReadyToComplete());
  // The due time is the earlier of the frame deadline and the end of the hold: 16 ms comes before
  // 30, and 30 before 50.
  EXPECT_EQ(runtime_.DueTime(now_ + 16 * kMs), now_ + 16 * kMs);
  EXPECT_EQ(runtime_.DueTime(now_ + 50 * kMs), now_ + 30 * kMs);
  now_ += 30 * kMs;
  EXPECT_TRUE(runtime_.IsReadyToComplete());
}

TEST_F(RuntimeFixture, PacesOnTheFakeClock) {
  // Idle: sleeps to the frame deadline, in whole milliseconds rounded up.
  runtime_.SleepUntilDue(now_ + 16'667'000);
  // 16.667 ms becomes 17, since rounding down would wake the loop before its deadline.
  EXPECT_EQ(waits_, std::vector<int64_t>{17});
  // A queued call: no sleep.
  waits_.clear();
  Call(1, "mouse_drag", R"({"fromX":0,"fromY":0,"toX":90,"toY":0,"durationMs":100})");
  runtime_.SleepUntilDue(now_ + 16'667'000);
  EXPECT_TRUE(waits_.empty());
  // Pending input: wakes when the next step is due, not at the deadline.
  Frame();
  Frame();
  runtime_.SleepUntilDue(now_ + 16'667'000);
  // The first of the drag's seven steps is due after 100 / 7 ms, which comes before the 16.667 ms
  // deadline and is rounded up as well.
  EXPECT_EQ(waits_, std::vector<int64_t>{15});  // 14.285 ms
  // Waiting for the frame to render: no sleep.
  waits_.clear();
  while (runtime_.ActiveRequest() != nullptr && !runtime_.IsReadyToComplete()) {
    now_ += 20 * kMs;
    Frame();
  }
  runtime_.SleepUntilDue(now_ + 16'667'000);
  EXPECT_TRUE(waits_.empty());
}

// The drag is stopped with its button down, so one release is handed back. The second call never
// started, yet it gets the same error, in the order the calls arrived.
TEST_F(RuntimeFixture, ShutdownReleasesAndAnswersEverything) {
  Call(1, "mouse_drag", R"({"fromX":0,"fromY":0,"toX":90,"toY":0,"durationMs":100})");
  Call(2, "camera_get");
  Frame();
  Frame();
  const auto releases = runtime_.Shutdown();
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases[0].kind, InputEventKind::kButtonUp);
  EXPECT_EQ(releases[0].modifiers, 0u);
  const auto lines = TakeLines();
  ASSERT_EQ(lines.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lines[i]["id"], i + 1);
    EXPECT_EQ(ErrorText(lines[i]), "application is shutting down");
  }
  EXPECT_EQ(runtime_.ActiveRequest(), nullptr);
}

class ScreenshotFixture : public RuntimeFixture {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("quarvel-mcp-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    // The working directory belongs to the whole process, so these tests can't share a process
    // with others running at the same time.
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so the process isn't left in a directory that is gone.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  json Shoot(std::string_view arguments) {
    Call(1, "screenshot", arguments);
    Frame();
    EXPECT_TRUE(runtime_.WantsCapture());
    runtime_.CompleteWithScreenshot(png_, {});
    auto lines = TakeLines();
    // Unless there is exactly one reply this gives a null value, on which the callers' lookups
    // fail.
    return lines.size() == 1 ? lines[0]["result"] : json();
  }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
  // The zero byte would expose a writer that treats the image as a C string.
  std::vector<uint8_t> png_ = {0x89, 'P', 'N', 'G', 0, 1, 2};
};

TEST_F(ScreenshotFixture, WritesRelativePathsIntoNewFolders) {
  const json result = Shoot(R"({"path":"shots/a.png"})");
  // The temporary directory may be reached through a symbolic link, while the saved path is
  // reported with links resolved.
  const std::filesystem::path written = std::filesystem::canonical(folder_) / "shots" / "a.png";
  EXPECT_EQ(ReadFileToString(written), std::string(png_.begin(), png_.end()));
  EXPECT_EQ(std::filesystem::path(result["structuredContent"]["savedPath"].get<std::string>()), written);
  EXPECT_EQ(result["content"][0]["type"], "image");
}

TEST_F(ScreenshotFixture, ReplacesAnExistingFileAndLeavesNoTemporary) {
  // The old content has 25 bytes and the new image 7, so overwriting without truncating would
  // leave a tail. The unnamed stream closes at the end of the statement, so the file is complete
  // before the shot.
  std::ofstream("old.png") << "an older and longer image";
  Shoot(R"({"path":"old.png"})");
  EXPECT_EQ(ReadFileToString("old.png"), std::string(png_.begin(), png_.end()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(ScreenshotFixture, WithoutPathWritesNothing) {
  const json result = Shoot("{}");
  EXPECT_FALSE(result["structuredContent"].contains("savedPath"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 0);
}

// Covers two failures: a plain file standing where a folder is needed, and a directory standing
// where the image should go. Both must survive the attempt.
TEST_F(ScreenshotFixture, FailureAnswersTheErrorAloneAndKeepsTheOldFile) {
  std::ofstream("file") << "x";
  const json blocked = Shoot(R"({"path":"file/a.png"})");
  EXPECT_EQ(blocked["isError"], true);
  EXPECT_TRUE(blocked["content"][0]["text"].get<std::string>().starts_with("Could not create the screenshot folder: "));
  std::filesystem::create_directory("taken.png");
  const json occupied = Shoot(R"({"path":"taken.png"})");
  EXPECT_EQ(occupied["content"][0]["text"], "Could not write the screenshot file");
  EXPECT_TRUE(std::filesystem::is_directory("taken.png"));
  EXPECT_EQ(ReadFileToString("file"), "x");
}

// The watcher wakes the loop once for each read of the input, and no more once the input ended.
TEST(RuntimeWakeUp, WakesOncePerReadUntilTheInputEnds) {
  int input[2];
  int output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  fcntl(output[0], F_SETFL, O_NONBLOCK);
  auto runtime = mcp::Runtime::StartOn(mcp::Mode::kAgent, input[0], output[1]);
  ASSERT_TRUE(runtime.has_value()) << runtime.error();
  // Atomic because the callback runs on another thread while this one sleeps.
  std::atomic<int> wakes = 0;
  ASSERT_TRUE((*runtime)->WakeLoopOnInput([&wakes] { ++wakes; }).has_value());
  // Waits up to 20 seconds for the count to be reached, then a little longer, and returns the
  // actual count, so extra wake-ups show as well as lacking ones.
  const auto wakes_become = [&wakes](int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wakes.load() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Long enough for a spinning watcher to wake again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return wakes.load();
  };
  EXPECT_EQ(wakes_become(0), 0) << "no input, no wake-up";
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                           "\n";
  ASSERT_EQ(write(input[1], ping.data(), ping.size()), static_cast<ssize_t>(ping.size()));
  // The bytes stay in the pipe, which remains readable, so a watcher that didn't wait for
  // PollInput would wake again and again.
  EXPECT_EQ(wakes_become(1), 1) << "unread input wakes once";
  (*runtime)->PollInput();
  EXPECT_EQ(wakes_become(1), 1) << "read input wakes no more";
  ASSERT_EQ(write(input[1], ping.data(), ping.size()), static_cast<ssize_t>(ping.size()));
  EXPECT_EQ(wakes_become(2), 2);
  (*runtime)->PollInput();
  // Closing the only write end makes the pipe report its end, and it then stays readable for good.
  close(input[1]);
  EXPECT_EQ(wakes_become(3), 3) << "the end of input wakes";
  (*runtime)->PollInput();
  EXPECT_TRUE((*runtime)->InputClosed());
  EXPECT_EQ(wakes_become(3), 3) << "an ended input, readable for good, wakes no more";
  // Ends the runtime before the descriptors are closed and before the counter goes, which its
  // callback refers to and which would otherwise be destroyed first.
  runtime->reset();
  close(input[0]);
  close(output[0]);
}

}  // namespace
