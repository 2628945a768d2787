// The capture framing that automation clients set: a fixed capture size for every coordinate and screenshot,
// whether captures show the interface, and whether the automation panel hides; and the session recording, which
// keeps that framing fixed while it runs.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "foundation/camera/Camera.h"
#include "mcp/Recording.h"
#include "mcp/ToolOutcome.h"
#include "mcp/ToolRequest.h"

namespace mcp {

// What starting a recording needs of the program at the moment the call runs.
struct RecordingContext {
  // The window's framebuffer, used when no capture size is fixed.
  ToolOutcome::Size default_size;
  camera::Camera camera;
  std::string build;
  // Monotonic milliseconds.
  int64_t now_ms = 0;
};

class CaptureControl {
 public:
  // The fixed size once a client set one, else the default (the window's framebuffer).
  [[nodiscard]] ToolOutcome::Size CaptureSize(ToolOutcome::Size default_size) const {
    return capture_size_.value_or(default_size);
  }
  [[nodiscard]] bool HasFixedSize() const { return capture_size_.has_value(); }
  [[nodiscard]] bool IncludeInterface() const { return include_interface_; }
  [[nodiscard]] std::optional<bool> HideAutomation() const { return hide_automation_; }
  [[nodiscard]] bool IsRecording() const { return recording_.IsActive(); }
  [[nodiscard]] Recording& GetRecording() { return recording_; }
  [[nodiscard]] const Recording& GetRecording() const { return recording_; }

  // The capture and recording tools; every other kind succeeds with nothing to do. recording_stop only checks that
  // a recording runs: the bridge stops it once the final frame is captured.
  std::expected<void, std::string> RunTool(const ToolRequest& request, const RecordingContext& context);
  // Ends a running recording with `note` as its error text; succeeds when none runs.
  std::expected<void, std::string> StopRecording(std::string note, int64_t now_ms);

 private:
  std::optional<ToolOutcome::Size> capture_size_;
  bool include_interface_ = true;
  std::optional<bool> hide_automation_;
  Recording recording_;
};

}  // namespace mcp
