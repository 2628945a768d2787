// The session recorder: it turns what an automation client does into a new folder holding the rendered frames as
// PNG files, "inputs.jsonl" with one line per synthetic input event, and "storyboard.json", written when the
// recording stops. Everything runs on the application thread except the frame writers, which encode and write the
// frame files in the background and share only their queue with the rest.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Size.h"
#include "mcp/InputEvent.h"
#include "mcp/ToolOutcome.h"
#include "mcp/ToolRequest.h"

namespace mcp {

inline constexpr std::string_view kNoRecording = "no recording is active";

// The path's characters as UTF-8, as every path the recorder reports or names in a message.
[[nodiscard]] std::string PathToUtf8(const std::filesystem::path& path);
// A path from a client's UTF-8 text.
[[nodiscard]] std::filesystem::path PathFromUtf8(std::string_view text);

// How the recording shows a key: "Space", "Z", "F6", "Left arrow", "Ctrl"; "Unknown" for a code outside the table.
[[nodiscard]] std::string KeyDisplayName(uint32_t key);

// The duration a frame record carries until the next frame or the stop settles it: a multiple of 10, at least 10.
[[nodiscard]] int64_t NominalFrameDurationMs(int32_t fps);

class Recording {
 public:
  using Result = std::expected<void, std::string>;
  // Called once, on a writer thread: the bytes of the frame file, or a message.
  using Encoder = std::function<std::expected<std::vector<uint8_t>, std::string>()>;

  struct Data;
  struct FrameJob;
  struct WriterPool;

  Recording();
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  [[nodiscard]] bool IsActive() const;
  // Starts a recording into the request's `output_directory`, which must not exist yet, at the request's fps.
  // `size` is the size of the frames the host will capture; `camera` the view's camera now.
  Result Start(const ToolRequest& request, cgmath::Size<int> size, const camera::Camera& camera, bool include_interface,
               std::string build, int64_t now_ms);
  // Sets the caption and label that later frames carry, and adds a marker.
  Result Mark(const ToolRequest& request, int64_t now_ms);
  // Waits for the frame writers, drops the frames that failed and writes the storyboard. The recording ends even
  // when this fails.
  Result Stop(int64_t now_ms);
  // Replaces the recording's error text, active or not; the storyboard carries it.
  void SetError(std::string error);
  [[nodiscard]] RecordingStatus GetStatus(int64_t now_ms) const;

  // Whether the host should capture the frame it just rendered.
  [[nodiscard]] bool FrameDue(int64_t now_ms) const;
  // Queues a frame the host encoded anyway.
  Result Capture(std::vector<uint8_t> png, uint64_t rendered_frame, const InteractionState& state, int64_t now_ms);
  // Queues a frame whose file a writer makes with `encoder`; `byte_count` is the size of what it encodes. Blocks
  // while 12 frames are pending or their estimated bytes leave no room.
  Result CaptureWithEncoder(Encoder encoder, uint64_t byte_count, uint64_t rendered_frame,
                            const InteractionState& state, int64_t now_ms);
  // Appends the event to "inputs.jsonl"; does nothing while no recording is active. `request` is the call the event
  // belongs to, or null.
  Result LogInput(const InputEvent& event, const ToolRequest* request, int64_t now_ms);

 private:
  std::unique_ptr<Data> data_;
};

}  // namespace mcp
