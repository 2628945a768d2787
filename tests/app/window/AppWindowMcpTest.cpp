// An automation client over the App's own pipes, in a real window: its calls reach the tools as input, and a client
// that goes away in the middle of a drag leaves the program running with the drag finished.
#include <imgui.h>
#include <unistd.h>

#include <string>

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
  void Attach() {
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    auto runtime = mcp::Runtime::StartOn(mcp::Mode::kInput, input[0], output[1]);
    ASSERT_TRUE(runtime.has_value()) << runtime.error();
    Impl().mcp.Attach(std::move(*runtime));
    program_input_ = input[0];
    client_input_ = input[1];
    client_output_ = output[0];
  }
  void Write(const std::string& bytes) {
    ASSERT_EQ(write(client_input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseClient() {
    close(client_input_);
    close(client_output_);
    client_input_ = client_output_ = -1;
  }
  void TearDown() override {
    if (client_input_ >= 0) CloseClient();
    if (program_input_ >= 0) close(program_input_);
    AppWindowTest::TearDown();
  }
  size_t EdgeCount() { return Impl().session.GetModel().GetRootEntities().GetEdges().size(); }

  int program_input_ = -1;
  int client_input_ = -1;
  int client_output_ = -1;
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

}  // namespace
}  // namespace app::window_test
