// The automation protocol reads whatever its client writes: lines of any length, cut anywhere, in either mode; and
// every call it accepts is carried out by the runtime on a fake clock, its synthetic input expanded and handed out,
// its paths free of NUL characters.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/Runtime.h"
#include "mcp/ToolRequest.h"

namespace {

// Every line written is one JSON message and one LF.
void CheckLine(std::string_view line) {
  if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) __builtin_trap();
  if (!nlohmann::json::accept(line.substr(0, line.size() - 1))) __builtin_trap();
}

constexpr uint32_t kAllHeld = 0x7F;
// Frames are a second apart, so even the longest drag is handed out within a few frames.
constexpr int64_t kFrameNs = 1'000'000'000;
constexpr int kMaxFramesPerChunk = 80;

void RunFrames(mcp::Runtime& runtime, int64_t& now, size_t& answered, std::string_view chunk) {
  for (int frame = 0; frame < kMaxFramesPerChunk; ++frame) {
    if (runtime.ActiveRequest() == nullptr && runtime.QueuedRequests() == 0) return;
    for (const mcp::InputEvent& event : runtime.TakeInputEvents(1280, 800)) {
      if ((event.modifiers & ~kAllHeld) != 0) __builtin_trap();
    }
    (void)runtime.TakeQuitRequest();
    runtime.CountRenderedFrame();
    now += kFrameNs;
    // A path the file calls would cut at a NUL never reaches them.
    if (const mcp::ToolRequest* request = runtime.ActiveRequest();
        request != nullptr &&
        (request->path.find('\0') != std::string::npos || request->output_directory.find('\0') != std::string::npos)) {
      __builtin_trap();
    }
    if (!runtime.IsReadyToComplete()) continue;
    // Answers carry the client's own bytes, valid UTF-8 or not.
    mcp::ToolOutcome outcome;
    outcome.output = std::string(chunk);
    switch (answered++ % 3) {
      case 0:
        runtime.CompleteWithState(outcome);
        break;
      case 1:
        // A screenshot with a path would write a file where the input says.
        if (runtime.ActiveRequest()->path.empty()) {
          runtime.CompleteWithScreenshot({1, 2, 3}, outcome);
        } else {
          runtime.CompleteWithState(outcome);
        }
        break;
      default:
        runtime.CompleteWithError(outcome.output);
        break;
    }
  }
}

void Run(mcp::Mode mode, uint8_t cut_seed, std::string_view bytes) {
  int64_t now = 0;
  mcp::Runtime runtime(mode, CheckLine, {.now = [&now] { return now; }, .wait = [](int64_t) { return false; }});
  uint32_t state = cut_seed;
  size_t answered = 0;
  while (!bytes.empty()) {
    // The chunk sizes follow a small generator seeded by the first byte, from 1 to 64 bytes.
    state = state * 1103515245u + 12345u;
    const size_t size = std::min<size_t>(bytes.size(), ((state >> 16) & 63) + 1);
    runtime.AcceptBytes(bytes.substr(0, size));
    RunFrames(runtime, now, answered, bytes.substr(0, size));
    bytes.remove_prefix(size);
  }
  for (const mcp::InputEvent& release : runtime.Shutdown()) {
    if (release.kind != mcp::InputEventKind::kButtonUp && release.kind != mcp::InputEventKind::kKeyUp) {
      __builtin_trap();
    }
  }
  if (runtime.ActiveRequest() != nullptr || runtime.QueuedRequests() != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Run(mcp::Mode::kInput, data[0], bytes);
  Run(mcp::Mode::kAgent, data[0], bytes);
  return 0;
}
