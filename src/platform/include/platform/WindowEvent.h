// One event of the window: the record every input travels in, real or synthetic, before the interface and the
// viewport see it. Key codes are GLFW's; positions are framebuffer pixels.
#pragma once

#include <cstdint>

namespace platform {

// A key's press or release as the window system queued it, before it became an Event; the time is the window
// system's, in milliseconds.
struct QueuedKeyEvent {
  bool press = false;
  uint64_t time_ms = 0;
};

enum class EventType : uint32_t {
  kInvalid = 0,
  kKeyDown = 1,
  kKeyUp = 2,
  kChar = 3,
  kMouseDown = 4,
  kMouseUp = 5,
  kMouseScroll = 6,
  kMouseMove = 7,
  kMouseEnter = 8,
  kMouseLeave = 9,
  kResized = 14,
  kIconified = 15,
  kRestored = 16,
  kFocused = 17,
  kUnfocused = 18,
  kSuspended = 19,
  kResumed = 20,
  kQuitRequested = 21,
  // The paths are read with DroppedFilePaths while the event is handled.
  kFilesDropped = 22,
};

inline constexpr int32_t kMouseLeft = 0;
inline constexpr int32_t kMouseRight = 1;
inline constexpr int32_t kMouseMiddle = 2;
inline constexpr int32_t kMouseInvalid = 0x100;

inline constexpr uint32_t kModifierShift = 0x1;
inline constexpr uint32_t kModifierCtrl = 0x2;
inline constexpr uint32_t kModifierAlt = 0x4;
inline constexpr uint32_t kModifierSuper = 0x8;
inline constexpr uint32_t kModifierLeftButton = 0x100;
inline constexpr uint32_t kModifierRightButton = 0x200;
inline constexpr uint32_t kModifierMiddleButton = 0x400;

struct WindowEvent {
  uint64_t frame_count = 0;
  EventType type = EventType::kInvalid;
  // A GLFW key code (GLFW_KEY_*), 0 when the event has none.
  int32_t key_code = 0;
  // The Unicode code point of a character event.
  uint32_t char_code = 0;
  bool key_repeat = false;
  uint32_t modifiers = 0;
  int32_t mouse_button = kMouseInvalid;
  float mouse_x = 0;
  float mouse_y = 0;
  float mouse_dx = 0;
  float mouse_dy = 0;
  float scroll_x = 0;
  float scroll_y = 0;
  int32_t num_touches = 0;
  int32_t window_width = 0;
  int32_t window_height = 0;
  int32_t framebuffer_width = 0;
  int32_t framebuffer_height = 0;
};

// Input the user makes: keys pressed, characters typed and every pointer event. Key releases and window events are
// not counted.
constexpr bool IsUserInput(EventType type) {
  switch (type) {
    case EventType::kKeyDown:
    case EventType::kChar:
    case EventType::kMouseDown:
    case EventType::kMouseUp:
    case EventType::kMouseScroll:
    case EventType::kMouseMove:
    case EventType::kMouseEnter:
    case EventType::kMouseLeave:
      return true;
    default:
      return false;
  }
}

}  // namespace platform
