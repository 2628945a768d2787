// How an input tool's request becomes a timed list of synthetic events: key names, text decoding, the bounds check
// of pointer coordinates, and the expansion of each input tool with its modifier presses and drag steps.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "mcp/InputEvent.h"
#include "mcp/ToolRequest.h"

namespace mcp {

// One event waiting to be handed out, due `delay_us` microseconds after the previous event's due time; a delay that
// is not positive means as soon as it is reached.
struct QueuedInput {
  InputEvent event;
  int64_t delay_us = 0;
};

// The drag steps of one call are at most a minute of 16 ms steps.
inline constexpr int64_t kMaxDragSteps = 3750;

// The runtime's code of a key name in any letter case; kNone when it names no key.
[[nodiscard]] KeyCode LookupKeyCode(std::string_view name);
// The code points of well-formed UTF-8 text; none for anything else.
[[nodiscard]] std::optional<std::vector<uint32_t>> DecodeUtf8(std::string_view text);

[[nodiscard]] std::string CoordinatesMessage(int32_t width, int32_t height);
[[nodiscard]] std::string UnsupportedKeyMessage(std::string_view name);

// What the runtime holds when a request starts.
struct HeldInput {
  // Held-input flags (kHeldShift ...).
  uint32_t flags = 0;
  cgmath::Point2<float> pointer;
};

// The events of an input tool's request (kinds mouse_move to type_text) on a capture of width x height pixels, or
// the message that refuses it. Other kinds expand to nothing.
[[nodiscard]] std::expected<std::vector<QueuedInput>, std::string> ExpandInputRequest(const ToolRequest& request,
                                                                                      int32_t width, int32_t height,
                                                                                      const HeldInput& held);
// Button-ups of the held buttons (left, middle, right), then key-ups of the held modifiers (shift, control, alt,
// super), all at the held pointer position and without delay.
[[nodiscard]] std::vector<QueuedInput> ReleaseEvents(const HeldInput& held);
// The held flags after the event: modifier keys and the three buttons go down and up; nothing else counts.
[[nodiscard]] uint32_t HeldAfter(uint32_t flags, const InputEvent& event);

}  // namespace mcp
