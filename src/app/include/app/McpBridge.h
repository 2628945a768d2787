// The bridge between the automation runtime and the program's frame loop: it reads the protocol at the start of a
// frame, hands synthetic input to the program's own event path, carries out each call's command once, decides which
// frame answers a call and whether it needs a screenshot, answers after the frame rendered, and paces the loop.
// Without a runtime (no --mcp) every step returns at once.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Size.h"
#include "gui/Gui.h"
#include "mcp/CaptureControl.h"
#include "mcp/InputEvent.h"
#include "mcp/Mode.h"
#include "mcp/Runtime.h"
#include "mcp/ToolOutcome.h"
#include "model/DrawingElement.h"
#include "platform/WindowEvent.h"
#include "tools/ToolKind.h"

namespace application {
class DocumentSession;
struct InputOutcome;
struct PresentationState;
}  // namespace application
namespace render {
class SnapshotTarget;
}
namespace scripting {
class Runtime;
}

namespace app {

// What the window toolkit reports when a synthetic event is made.
struct ToolkitFrame {
  uint64_t frame_count = 0;
  int32_t framebuffer_width = 0;
  int32_t framebuffer_height = 0;
};

class McpBridge {
 public:
  // The frame interval the bridge paces the loop to while calls run.
  static constexpr int64_t kFrameNs = 16'667'000;

  // The three capture decisions of one frame, taken before the interface is rendered.
  struct FrameCaptures {
    // This frame answers the active call.
    bool complete = false;
    // The answer carries a screenshot of this frame.
    bool screenshot = false;
    // The frame goes into the session recording.
    bool record_frame = false;
  };

  // The program's state when the bridge first saw a call, before any of its input or command ran.
  struct CapturedState {
    uint64_t sequence = 0;
    uint64_t model_serial = 0;
    uint64_t model_revision = 0;
    tools::ToolKind active_tool = tools::ToolKind::kNone;
    tools::ToolKind current_tool = tools::ToolKind::kNone;
    uint64_t selection_fingerprint = 0;
    std::vector<model::DrawingElement> selection;
    camera::Camera camera;
    bool unsaved_changes = false;
    bool modal_open = false;
  };

  using EventCallback = std::function<void(const platform::WindowEvent&)>;
  using PathCallback = std::function<void(const std::filesystem::path&)>;

  McpBridge(application::DocumentSession& session, gui::Gui& gui, render::SnapshotTarget& capture_target,
            EventCallback send_event, PathCallback opened_path);
  ~McpBridge();
  McpBridge(const McpBridge&) = delete;
  McpBridge& operator=(const McpBridge&) = delete;

  // Starts the protocol on standard input and output unless the mode is off.
  std::expected<void, std::string> Start(mcp::Mode mode, bool hide_automation_panel);
  // Serves through a runtime made elsewhere (tests).
  void Attach(std::unique_ptr<mcp::Runtime> runtime, bool hide_automation_panel = false);
  [[nodiscard]] bool IsActive() const { return runtime_ != nullptr; }

  // The capture size once a client fixed one, else the window's.
  [[nodiscard]] cgmath::Size<int32_t> ViewportSize(cgmath::Size<int32_t> window) const;
  // 1 under a fixed capture size, else the window's.
  [[nodiscard]] float PixelScale(float window_scale) const;
  [[nodiscard]] bool IncludesInterface() const { return capture_.IncludeInterface(); }
  [[nodiscard]] bool IsClientAttached() const;
  [[nodiscard]] std::optional<gui::AutomationPresentation> GetAutomationPresentation() const;

  // The frame's steps, in the order the App calls them. `settled`: nothing changed since the last frame was drawn,
  // so that a read may be answered from it at once. Returns whether it answered one so: the frame then has nothing
  // new to draw. At most one call starts in a frame, so the next one starts in the frame after.
  bool Poll(bool busy, bool settled);
  [[nodiscard]] bool HasPendingScript() const { return script_pending_; }
  // Runs the agent's script that waits, through the console context; `stop_poll` answers true to stop it.
  void RunPendingScript(scripting::Runtime* runtime, const std::function<bool()>& stop_poll);
  [[nodiscard]] FrameCaptures PlanCaptures(bool busy, bool snapshot_frame, bool interface_idle,
                                           const application::PresentationState& presentation);
  void NoteFrameCommitted();
  void CompleteFrame(FrameCaptures captures, bool rendered, const application::PresentationState& presentation,
                     cgmath::Size<int32_t> size);
  void EndFrame(int64_t frame_start_ns, bool busy);
  // Nothing for the automation to do until a client writes: the loop may rest as the plain window does.
  [[nodiscard]] bool CanRest();
  // First in the App's clean-up: ends a running recording, answers what is outstanding and releases held
  // synthetic input.
  void Shutdown();
  // Ends the session recording with `message` as its error and reports the failure in the status line.
  void StopRecordingAfterError(std::string message);

  // Hooks of the App's event handler, for synthetic events only.
  void NoteInputHandled() { input_outcome_.handled = true; }
  void MergeInputOutcome(const application::InputOutcome& outcome);

  // The window event a synthetic input event stands for, as the window would have delivered it: window and
  // framebuffer sizes are both the framebuffer's, and a kind or key without a window meaning gives type or key 0.
  [[nodiscard]] static platform::WindowEvent ToWindowEvent(const mcp::InputEvent& event, const ToolkitFrame& frame);

 private:
  // Starts the next call or hands out the active one's due input and runs its command; true when it answered a read
  // at once.
  bool StartAndRun(bool settled);
  // Answers the active call from the last frame when it only reads the program's state.
  bool AnswerReadAtOnce();
  void CaptureRequestState(const mcp::ToolRequest* request);
  void Dispatch(const mcp::InputEvent& event, cgmath::Size<int32_t> size);
  // Hands the rendered frame to the recording: the screenshot's PNG when there is one, else the pixels to encode.
  std::expected<void, std::string> RecordFrame(std::vector<uint8_t> pixels, int32_t width, int32_t height,
                                               const std::vector<uint8_t>* png, const mcp::InteractionState& state);
  std::expected<void, std::string> RunRequestCommand(const mcp::ToolRequest& request);
  std::expected<void, std::string> SetCamera(const mcp::ToolRequest& request);
  std::expected<void, std::string> FitCamera(const mcp::ToolRequest& request);
  std::expected<void, std::string> OpenModel(const mcp::ToolRequest& request);
  std::expected<void, std::string> SaveModel(const mcp::ToolRequest& request);
  std::expected<void, std::string> ShowScene(const mcp::ToolRequest& request);
  std::expected<void, std::string> RunCommand(const mcp::ToolRequest& request);
  void StartCommandOutcome(uint64_t sequence);
  // The answer's outcome; none when the call was answered with an error instead.
  std::optional<mcp::ToolOutcome> BuildOutcome(const mcp::ToolRequest& request, const mcp::InteractionState& state,
                                               cgmath::Size<int32_t> size, std::string_view last_error);

  application::DocumentSession* session_;
  gui::Gui* gui_;
  render::SnapshotTarget* capture_target_;
  EventCallback send_event_;
  PathCallback opened_path_;
  std::unique_ptr<mcp::Runtime> runtime_;
  mcp::CaptureControl capture_;
  bool hide_automation_panel_ = false;
  uint64_t last_command_request_ = 0;
  uint64_t last_input_request_ = 0;
  mcp::ToolOutcome input_outcome_;
  uint64_t errors_at_input_start_ = 0;
  uint64_t script_request_ = 0;
  bool script_pending_ = false;
  uint64_t command_request_ = 0;
  mcp::ToolOutcome command_outcome_;
  CapturedState captured_;
  // What the last completed frame showed, for the reads answered before the next one.
  struct ShownFrame {
    mcp::InteractionState state;
    std::vector<std::string> shortcuts;
    std::string last_error;
    cgmath::Size<int32_t> size;
  };
  std::optional<ShownFrame> shown_;
};

}  // namespace app
