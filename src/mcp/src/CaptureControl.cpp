// The capture framing automation clients set, and the session recording that holds it fixed.
#include "mcp/CaptureControl.h"

#include <utility>

namespace mcp {

// Applies the recording and framing requests. Every other kind reaches the default and succeeds
// with no effect, so a caller can pass requests on without sorting them first.
std::expected<void, std::string> CaptureControl::RunTool(const ToolRequest& request, const RecordingContext& context) {
  switch (request.kind) {
    case ToolRequestKind::kRecordingStart: {
      const ToolOutcome::Size size = CaptureSize(context.default_size);
      return recording_.Start(request, {size.width, size.height}, context.camera, include_interface_, context.build,
                              context.now_ms);
    }
    case ToolRequestKind::kRecordingStop:
      // Only checks that there is something to stop; the recording stays active until
      // Recording::Stop runs.
      if (!recording_.IsActive()) return std::unexpected(std::string(kNoRecording));
      return {};
    case ToolRequestKind::kRecordingMark:
      return recording_.Mark(request, context.now_ms);
    case ToolRequestKind::kCaptureConfigure:
      // The storyboard states one capture size and one interface flag, both written at the start,
      // so frames taken under new framing would contradict it.
      if (recording_.IsActive()) return std::unexpected("stop recording before changing capture framing");
      capture_size_ = ToolOutcome::Size{.width = request.width, .height = request.height};
      include_interface_ = request.include_interface;
      hide_automation_ = request.hide_automation;
      return {};
    default:
      return {};
  }
}

std::expected<void, std::string> CaptureControl::StopRecording(std::string note, int64_t now_ms) {
  // Having nothing to stop counts as success, so callers need not check first.
  if (!recording_.IsActive()) return {};
  // The note has to be set before Stop, which copies the status error into the storyboard.
  recording_.SetError(std::move(note));
  return recording_.Stop(now_ms);
}

}  // namespace mcp
