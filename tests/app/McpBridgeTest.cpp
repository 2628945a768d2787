/*
 * Checks McpBridge::ToWindowEvent, which turns an input event of the automation protocol into the
 * event the window system would have delivered. Key codes, event kinds, buttons and modifier bits
 * are translated by table-driven cases, while positions and the character are copied. The frame
 * number and sizes come from the toolkit frame passed alongside, since the input event has none.
 */
#include <gtest/gtest.h>

#include <utility>

#include "app/McpBridge.h"

namespace {

using app::McpBridge;
using mcp::InputEvent;
using mcp::InputEventKind;
using mcp::KeyCode;
using platform::EventType;

// Width and height differ, so swapping them would show up in the last test.
constexpr app::ToolkitFrame kFrame{.frame_count = 42, .framebuffer_width = 1920, .framebuffer_height = 1080};

TEST(McpBridgeToWindowEvent, MapsKeyCodesOntoWindowKeys) {
  // Most pairs are the ends of ranges that share one offset. Codes 20 to 29 add 28 and give 48 to
  // 57, the ASCII digits; 30 to 55 add 35 and give 65 to 90, the capital letters. Testing both
  // ends catches a range that is one too short or too long.
  const std::pair<uint32_t, int32_t> cases[] = {
      {1, 32},
      {2, 39},
      {6, 47},
      {7, 59},
      {12, 96},
      {20, 48},
      {29, 57},
      {30, 65},
      {37, 72},
      {55, 90},
      {60, 256},
      {65, 261},
      {66, 262},
      {69, 265},
      {70, 266},
      {73, 269},
      {80, 290},
      {90, 300},
      {91, 301},
      {100, 340},
      {103, 343},
      // Codes between the ranges and past the last have no key.
      {0, 0},
      {13, 0},
      {19, 0},
      {56, 0},
      {74, 0},
      {92, 0},
      {104, 0},
      {1000, 0},
  };
  for (const auto& [runtime, window] : cases) {
    const auto event = McpBridge::ToWindowEvent({.kind = InputEventKind::kKeyDown, .key = KeyCode{runtime}}, kFrame);
    EXPECT_EQ(event.key_code, window) << runtime;
  }
}

TEST(McpBridgeToWindowEvent, MapsKindsAndButtons) {
  // The last pair casts a value that is none of the kinds listed here, to show that an unknown
  // kind becomes kInvalid instead of being passed on.
  const std::pair<InputEventKind, EventType> kinds[] = {
      {InputEventKind::kMove, EventType::kMouseMove},   {InputEventKind::kButtonDown, EventType::kMouseDown},
      {InputEventKind::kButtonUp, EventType::kMouseUp}, {InputEventKind::kScroll, EventType::kMouseScroll},
      {InputEventKind::kKeyDown, EventType::kKeyDown},  {InputEventKind::kKeyUp, EventType::kKeyUp},
      {InputEventKind::kChar, EventType::kChar},        {InputEventKind{7}, EventType::kInvalid},
  };
  for (const auto& [kind, type] : kinds) {
    EXPECT_EQ(McpBridge::ToWindowEvent({.kind = kind}, kFrame).type, type) << static_cast<int>(kind);
  }
  // The protocol numbers the middle button 1 and the right one 2. The expected side uses the
  // platform's names, so the table holds whatever values those have. Button 3 is past the end.
  const std::pair<uint32_t, int32_t> buttons[] = {
      {0, platform::kMouseLeft}, {1, platform::kMouseMiddle}, {2, platform::kMouseRight}, {3, platform::kMouseInvalid}};
  for (const auto& [runtime, window] : buttons) {
    EXPECT_EQ(McpBridge::ToWindowEvent({.kind = InputEventKind::kButtonDown, .button = runtime}, kFrame).mouse_button,
              window);
  }
}

TEST(McpBridgeToWindowEvent, MovesHeldButtonsToTheWindowsButtonBits) {
  // The low four bits keep their places, as 0x0F shows, and the button bits above them are moved
  // one by one. 0x22 mixes both: 0x20 becomes the right button and 0x02 stays Ctrl.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0x01, platform::kModifierShift},
      {0x0F, 0x0F},
      {0x20, platform::kModifierRightButton},
      {0x10, platform::kModifierLeftButton},
      {0x40, platform::kModifierMiddleButton},
      {0x22, platform::kModifierRightButton | platform::kModifierCtrl},
      // Bits the runtime does not define are dropped.
      {0x80, 0},
  };
  for (const auto& [held, modifiers] : cases) {
    EXPECT_EQ(McpBridge::ToWindowEvent({.modifiers = held}, kFrame).modifiers, modifiers) << held;
  }
}

TEST(McpBridgeToWindowEvent, CopiesPositionsAndTakesTheToolkitsFrame) {
  // A scroll event with every field filled shows that the fields are copied whatever the kind,
  // even a character. The fractions are exact in binary, so plain equality is enough.
  const auto event = McpBridge::ToWindowEvent({.kind = InputEventKind::kScroll,
                                               .x = 10.5f,
                                               .y = 20,
                                               .dx = -3,
                                               .dy = 4,
                                               .scroll_x = 0.5f,
                                               .scroll_y = -2,
                                               .character = U'é'},
                                              kFrame);
  EXPECT_EQ(event.frame_count, 42u);
  EXPECT_EQ(event.mouse_x, 10.5f);
  EXPECT_EQ(event.mouse_y, 20);
  EXPECT_EQ(event.mouse_dx, -3);
  EXPECT_EQ(event.mouse_dy, 4);
  EXPECT_EQ(event.scroll_x, 0.5f);
  EXPECT_EQ(event.scroll_y, -2);
  EXPECT_EQ(event.char_code, U'é');
  EXPECT_FALSE(event.key_repeat);
  EXPECT_EQ(event.num_touches, 0);
  // Window and framebuffer sizes are both taken from the framebuffer size, so positions count in
  // framebuffer pixels.
  EXPECT_EQ(event.window_width, 1920);
  EXPECT_EQ(event.framebuffer_width, 1920);
  EXPECT_EQ(event.window_height, 1080);
  EXPECT_EQ(event.framebuffer_height, 1080);
}

}  // namespace
