// The capture framing that automation clients set: a fixed capture size for every coordinate and screenshot,
// whether captures show the interface, and whether the automation panel hides. Recording is not part of this build:
// its tools answer that no recording is active.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "mcp/ToolOutcome.h"
#include "mcp/ToolRequest.h"

namespace mcp {

inline constexpr std::string_view kRecordingUnavailable = "Recording is not available in this build.";
inline constexpr std::string_view kNoRecording = "no recording is active";

class CaptureControl {
 public:
  // The fixed size once a client set one, else the default (the window's framebuffer).
  [[nodiscard]] ToolOutcome::Size CaptureSize(ToolOutcome::Size default_size) const {
    return capture_size_.value_or(default_size);
  }
  [[nodiscard]] bool HasFixedSize() const { return capture_size_.has_value(); }
  [[nodiscard]] bool IncludeInterface() const { return include_interface_; }
  [[nodiscard]] std::optional<bool> HideAutomation() const { return hide_automation_; }
  [[nodiscard]] bool IsRecording() const { return false; }

  // The capture and recording tools; every other kind succeeds with nothing to do.
  std::expected<void, std::string> RunTool(const ToolRequest& request);

 private:
  std::optional<ToolOutcome::Size> capture_size_;
  bool include_interface_ = true;
  std::optional<bool> hide_automation_;
};

}  // namespace mcp
