#include "mcp/CaptureControl.h"

namespace mcp {

std::expected<void, std::string> CaptureControl::RunTool(const ToolRequest& request) {
  switch (request.kind) {
    case ToolRequestKind::kRecordingStart:
      return std::unexpected(std::string(kRecordingUnavailable));
    case ToolRequestKind::kRecordingStop:
    case ToolRequestKind::kRecordingMark:
      return std::unexpected(std::string(kNoRecording));
    case ToolRequestKind::kCaptureConfigure:
      capture_size_ = ToolOutcome::Size{.width = request.width, .height = request.height};
      include_interface_ = request.include_interface;
      hide_automation_ = request.hide_automation;
      return {};
    default:
      return {};
  }
}

}  // namespace mcp
