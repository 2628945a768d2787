// An automation client over the App's own pipes, in a real window: its calls reach the tools as input, a client
// that goes away in the middle of a drag leaves the program running with the drag finished, calls written at once are
// answered one per frame in order, and the window rests between calls yet wakes for the next one, shows each change in
// the next screenshot, records every due frame and moves a drag along.
#include <fcntl.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "AppWindowFixture.h"
#include "mcp/Runtime.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "tools/Selection.h"

namespace app::window_test {
namespace {

std::string ToolCall(int id, std::string_view name, std::string_view arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
         std::string(name) + R"(","arguments":)" + std::string(arguments) + "}}\n";
}

class AppWindowMcp : public AppWindowTest {
 protected:
  // The client's ends of the two pipes; the program gets the others.
  void Attach(mcp::Mode mode = mcp::Mode::kInput) {
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    auto runtime = mcp::Runtime::StartOn(mode, input[0], output[1]);
    ASSERT_TRUE(runtime.has_value()) << runtime.error();
    Impl().mcp.Attach(std::move(*runtime));
    program_input_ = input[0];
    client_input_ = input[1];
    client_output_ = output[0];
    fcntl(client_output_, F_SETFL, O_NONBLOCK);
  }
  void Write(const std::string& bytes) {
    ASSERT_EQ(write(client_input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The answers written so far, in order.
  const std::vector<nlohmann::json>& Answers() {
    char buffer[65536];
    for (ssize_t count; (count = read(client_output_, buffer, sizeof buffer)) > 0;) {
      unread_.append(buffer, static_cast<size_t>(count));
    }
    for (size_t end; (end = unread_.find('\n')) != std::string::npos; unread_.erase(0, end + 1)) {
      answers_.push_back(nlohmann::json::parse(unread_.substr(0, end)));
    }
    return answers_;
  }
  // The base64 image of the answer, empty without one.
  static std::string ImageData(const nlohmann::json& answer) {
    for (const nlohmann::json& part : answer["result"]["content"]) {
      if (part.value("type", "") == "image") return part.value("data", "");
    }
    return {};
  }
  void CloseClient() {
    close(client_input_);
    close(client_output_);
    client_input_ = client_output_ = -1;
  }
  void TearDown() override {
    if (waker_.joinable()) waker_.join();
    if (client_input_ >= 0) CloseClient();
    if (program_input_ >= 0) close(program_input_);
    AppWindowTest::TearDown();
  }
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  size_t EdgeCount() { return Impl().session.GetModel().GetRootEntities().GetEdges().size(); }

  int program_input_ = -1;
  int client_input_ = -1;
  int client_output_ = -1;
  std::string unread_;
  std::vector<nlohmann::json> answers_;
  std::thread waker_;
};

TEST_F(AppWindowMcp, ClientClosingMidDragLeavesTheDragFinishedAndTheProgramRunning) {
  uint64_t frames_at_close = 0;
  const auto selected = [this] { return Impl().session.GetSelection().GetElements().size(); };
  const int exit_code = Run(
      {},
      {WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout"), Do([this] {
         Attach();
         Write(ToolCall(1, "key", R"({"key":"r","capture":false})"));
         Write(ToolCall(2, "mouse_click", R"({"x":250,"y":300,"capture":false})"));
         Write(ToolCall(3, "mouse_click", R"({"x":350,"y":360,"capture":false})"));
         Write(ToolCall(4, "key", R"({"key":"space","capture":false})"));
         // A selection box around the rectangle, dragged over a second and a half.
         Write(ToolCall(5, "mouse_drag",
                        R"({"fromX":150,"fromY":200,"toX":500,"toY":450,"durationMs":1500,"capture":false})"));
       }),
       WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kSelect && EdgeCount() == 4; },
               "the rectangle and the Select tool"),
       // Mid-drag: the drag holds the button over a second and a half of wall time, which a loaded machine can
       // spend in a handful of frames, so the close waits for the held button rather than a count of frames.
       WaitFor([] { return ImGui::GetIO().MouseDown[0]; }, "the drag's held button"), Do([this, &frames_at_close] {
         CloseClient();
         frames_at_close = platform::FrameCount();
       }),
       // The box selects when the drag's button is released.
       WaitFor([&selected] { return selected() == 5; }, "the selected rectangle", 400), Frames(10),
       Do([this, &frames_at_close] {
         EXPECT_GE(platform::FrameCount(), frames_at_close + 10) << "frames went on after the close";
         SaveScreenshot("mcp_client_closed_mid_drag");
       })});
  EXPECT_EQ(exit_code, 0);
}

// Calls written at once are answered in the order they came, one per frame: each read reports a later frame than the
// one before it. api_reference, which needs no frame, is answered as soon as it is read, ahead of a script sent
// before it.
TEST_F(AppWindowMcp, PipelinedCallsAreAnsweredOnePerFrameInOrder) {
  constexpr int kReads = 20;
  const int exit_code = Run(
      {}, {Settled(), Frames(5), Do([this] {
             Attach(mcp::Mode::kAgent);
             std::string calls;
             for (int id = 1; id <= kReads; ++id) calls += ToolCall(id, "state_get", "{}");
             calls += ToolCall(kReads + 1, "run_script",
                               R"({"source":"const end = Date.now() + 300; while (Date.now() < end) {}"})");
             calls += ToolCall(kReads + 2, "api_reference", R"({"query":"Model.operation"})");
             calls += ToolCall(kReads + 3, "camera_get", "{}");
             Write(calls);
           }),
           WaitFor([this] { return Answers().size() == kReads + 3; }, "every answer", 2000), Do([this] {
             const std::vector<nlohmann::json>& answers = answers_;
             const auto position = [&answers](int id) {
               return std::ranges::find_if(answers, [id](const nlohmann::json& answer) { return answer["id"] == id; }) -
                      answers.begin();
             };
             EXPECT_LT(position(kReads + 2), position(kReads + 1)) << "api_reference waited for the script before it";
             std::vector<int> order;
             uint64_t frame = 0;
             for (const nlohmann::json& answer : answers) {
               const int id = answer["id"].get<int>();
               if (id == kReads + 2) continue;
               order.push_back(id);
               EXPECT_FALSE(answer["result"].value("isError", false)) << answer.dump();
               const uint64_t rendered = answer["result"]["structuredContent"]["renderedFrame"].get<uint64_t>();
               if (order.size() > 1) {
                 EXPECT_GT(rendered, frame) << "call " << id << " shares a frame with the one before";
               }
               frame = rendered;
             }
             std::vector<int> expected;
             for (int id = 1; id <= kReads + 3; ++id) {
               if (id != kReads + 2) expected.push_back(id);
             }
             EXPECT_EQ(order, expected);
           })});
  EXPECT_EQ(exit_code, 0);
}

// The window rests while no call comes, the next call wakes it, and a camera changed by a call shows in the
// screenshot after it and in the read after it.
TEST_F(AppWindowMcp, RestsBetweenCallsAndShowsEachChangeInTheNextScreenshot) {
  auto rested_frames = std::make_shared<std::atomic<int64_t>>(-1);
  const nlohmann::json camera{{"eye", {0.0, -30.0, 4.0}},
                              {"target", {0.0, 0.0, 0.0}},
                              {"up", {0.0, 0.0, 1.0}},
                              {"perspective", false},
                              {"fieldOfView", 35.0}};
  const int exit_code =
      Run({}, {Settled(), Do([this] { Attach(); }), Frames(5), Do([this, rested_frames, camera] {
                 SetResting(true);
                 waker_ = std::thread([this, rested_frames, camera] {
                   // A second without frames, then two more counted; a loop that does not rest never gets the second.
                   const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                   for (uint64_t frames = platform::FrameCount(); std::chrono::steady_clock::now() < give_up;) {
                     std::this_thread::sleep_for(std::chrono::seconds(1));
                     if (platform::FrameCount() == frames) break;
                     frames = platform::FrameCount();
                   }
                   const uint64_t first = platform::FrameCount();
                   std::this_thread::sleep_for(std::chrono::seconds(2));
                   rested_frames->store(static_cast<int64_t>(platform::FrameCount() - first));
                   Write(ToolCall(1, "screenshot", "{}") +
                         ToolCall(2, "camera_set", nlohmann::json{{"camera", camera}}.dump()) +
                         ToolCall(3, "camera_get", "{}") + ToolCall(4, "screenshot", "{}"));
                 });
               }),
               WaitFor([this] { return Answers().size() == 4; }, "the four answers", 100000), Do([this, rested_frames] {
                 EXPECT_EQ(rested_frames->load(), 0) << "frames drawn while no call came";
                 const std::string before = ImageData(answers_[0]);
                 const std::string after = ImageData(answers_[3]);
                 EXPECT_FALSE(before.empty());
                 EXPECT_FALSE(after.empty());
                 EXPECT_NE(before, after) << "the screenshot after camera_set shows the old view";
                 const nlohmann::json& read = answers_[2]["result"]["structuredContent"]["camera"];
                 EXPECT_EQ(read, answers_[1]["result"]["structuredContent"]["camera"]);
                 EXPECT_EQ(read["eye"][1], -30.0);
               })});
  EXPECT_EQ(exit_code, 0);
}

// A resting window still draws every frame a recording is due and every step of a drag.
TEST_F(AppWindowMcp, RecordsEveryDueFrameAndMovesADragAlongWhileResting) {
  // A recording skips the slots a slow frame loop missed; the sanitized window on two busy cores draws about five
  // frames a second, so four are due.
  static constexpr int fps = 4;
  const std::filesystem::path take = folder_ / "take";
  const auto started = std::make_shared<std::chrono::steady_clock::time_point>();
  const int exit_code = Run(
      {},
      {Settled(), Do([this] { Attach(); }), Frames(5), Do([this, &take, started] {
         SetResting(true);
         Write(ToolCall(1, "recording_start", nlohmann::json{{"outputDirectory", take.string()}, {"fps", fps}}.dump()));
         *started = std::chrono::steady_clock::now();
       }),
       WaitFor([this] { return Answers().size() == 1; }, "the recording's start", 100000),
       // A drag over a second, answered once the button is up at its end.
       Do([this] {
         Write(ToolCall(2, "mouse_drag",
                        R"({"fromX":150,"fromY":200,"toX":500,"toY":450,"durationMs":1000,"capture":false})"));
       }),
       WaitFor([this] { return Answers().size() == 2; }, "the drag's end", 100000),
       Do([this] { Write(ToolCall(3, "recording_stop", "{}")); }),
       WaitFor([this] { return Answers().size() == 3; }, "the recording's end", 100000), Do([this, started] {
         const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *started).count();
         for (const nlohmann::json& answer : answers_) {
           EXPECT_FALSE(answer["result"].value("isError", false)) << answer.dump();
         }
         const nlohmann::json& recording = answers_[2]["result"]["structuredContent"]["recording"];
         // A loop that rested through the due frames would have few.
         EXPECT_GE(recording["frames"].get<double>(), fps * seconds * 0.5) << recording.dump() << " over " << seconds;
         EXPECT_GE(seconds, 1.0) << "the drag ended before its duration";
       })});
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace app::window_test
