/*
 * Feeds single window events to ToViewportInput and checks the viewport event that comes back. The
 * event type decides first: a type without a viewport meaning yields an empty optional, and
 * otherwise key, button, modifiers, position, scroll and character are translated. The calls share
 * no state, so each case stands alone.
 */
#include <gtest/gtest.h>

#include <utility>

#include "app/ViewportInput.h"

namespace {

using app::ToViewportInput;
using application::InputKey;
using application::MouseButton;
using application::ViewportEventKind;
using platform::EventType;
using platform::WindowEvent;

// The types are written as plain numbers, so renumbering EventType would show up here as a
// failure. Types 18 and 19 both become a lost focus, and a number such as 100 must give nothing
// instead of some default kind.
TEST(ToViewportInput, MapsWindowTypesToKindsOrNothing) {
  const std::pair<uint32_t, std::optional<ViewportEventKind>> cases[] = {
      {1, ViewportEventKind::kKeyDown},
      {2, ViewportEventKind::kKeyUp},
      {3, ViewportEventKind::kCharacter},
      {4, ViewportEventKind::kButtonDown},
      {5, ViewportEventKind::kButtonUp},
      {6, ViewportEventKind::kWheel},
      {7, ViewportEventKind::kPointerMove},
      {8, ViewportEventKind::kPointerEntered},
      {9, ViewportEventKind::kPointerLeft},
      {18, ViewportEventKind::kFocusLost},
      {19, ViewportEventKind::kFocusLost},
      {0, std::nullopt},
      {14, std::nullopt},
      {15, std::nullopt},
      {16, std::nullopt},
      {17, std::nullopt},
      {20, std::nullopt},
      {21, std::nullopt},
      {22, std::nullopt},
      {100, std::nullopt},
  };
  for (const auto& [type, kind] : cases) {
    const auto input = ToViewportInput({.type = EventType{type}});
    // The kind is wrapped in an optional so that a refused event compares equal to the nullopt
    // rows.
    EXPECT_EQ(input ? std::optional(input->kind) : std::nullopt, kind) << type;
  }
}

// Several window keys may share one viewport key: 340 and 344 both give kShift, and 61 and 334
// both give kPlus. A key without a meaning still yields an event, with kNone as its key, which is
// why the result can be dereferenced directly.
TEST(ToViewportInput, MapsWindowKeysToViewportKeys) {
  const std::pair<int32_t, InputKey> cases[] = {
      {61, InputKey::kPlus},
      {334, InputKey::kPlus},
      {45, InputKey::kMinus},
      {333, InputKey::kMinus},
      {256, InputKey::kEscape},
      {261, InputKey::kDelete},
      {259, InputKey::kBackspace},
      {65, InputKey::kA},
      {66, InputKey::kB},
      {72, InputKey::kH},
      {87, InputKey::kW},
      {90, InputKey::kZ},
      {32, InputKey::kSpace},
      {340, InputKey::kShift},
      {344, InputKey::kShift},
      {341, InputKey::kControl},
      {345, InputKey::kControl},
      {342, InputKey::kAlt},
      {346, InputKey::kAlt},
      {343, InputKey::kSuper},
      {347, InputKey::kSuper},
      {264, InputKey::kDown},
      {263, InputKey::kLeft},
      {262, InputKey::kRight},
      {265, InputKey::kUp},
      {257, InputKey::kEnter},
      {335, InputKey::kEnter},
      // Keys without a viewport meaning, F4 included.
      {293, InputKey::kNone},
      {48, InputKey::kNone},
      {258, InputKey::kNone},
      {0, InputKey::kNone},
  };
  for (const auto& [window, viewport] : cases) {
    EXPECT_EQ(ToViewportInput({.type = EventType::kKeyUp, .key_code = window})->key, viewport) << window;
  }
}

TEST(ToViewportInput, KeepsPositionScrollKeyModifiersAndCharacter) {
  // The modifiers passed in add up to 0x509, of which only 0x1 and 0x8 may remain, giving 0x9. The
  // higher bits have to be masked out, while the repeat flag survives even on a key-up event.
  const auto key_up = ToViewportInput(
      {.type = EventType::kKeyUp, .key_code = 344, .key_repeat = true, .modifiers = 0x1 | 0x8 | 0x100 | 0x400});
  ASSERT_TRUE(key_up.has_value());
  EXPECT_EQ(key_up->kind, ViewportEventKind::kKeyUp);
  EXPECT_EQ(key_up->key, InputKey::kShift);
  EXPECT_EQ(key_up->modifiers, 0x9u);
  EXPECT_TRUE(key_up->repeat);

  const auto wheel = ToViewportInput(
      {.type = EventType::kMouseScroll, .mouse_x = 12.5f, .mouse_y = 7, .mouse_dx = 3, .scroll_x = -1, .scroll_y = 2});
  EXPECT_EQ(wheel->position.x, 12.5f);
  EXPECT_EQ(wheel->position.y, 7);
  EXPECT_EQ(wheel->scroll_x, -1);
  EXPECT_EQ(wheel->scroll_y, 2);

  // The letter lies outside ASCII, at code point 223, so the character has to pass through as a
  // whole code point.
  EXPECT_EQ(ToViewportInput({.type = EventType::kChar, .char_code = U'ß'})->character, U'ß');
  // Only a character event carries its character.
  EXPECT_EQ(ToViewportInput({.type = EventType::kKeyDown, .char_code = U'x'})->character, U'\0');
}

// Each button is matched by meaning, with left, right and middle checked separately. Both the
// invalid button and the number 3 end up as kNone, and the event itself is still delivered.
TEST(ToViewportInput, NumbersButtonsLeftMiddleRight) {
  const std::pair<int32_t, MouseButton> cases[] = {{platform::kMouseLeft, MouseButton::kLeft},
                                                   {platform::kMouseRight, MouseButton::kRight},
                                                   {platform::kMouseMiddle, MouseButton::kMiddle},
                                                   {platform::kMouseInvalid, MouseButton::kNone},
                                                   {3, MouseButton::kNone}};
  for (const auto& [window, viewport] : cases) {
    EXPECT_EQ(ToViewportInput({.type = EventType::kMouseDown, .mouse_button = window})->button, viewport) << window;
  }
}

}  // namespace
