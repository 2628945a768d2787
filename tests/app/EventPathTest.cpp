/*
 * Pins how a key code and its typed character become one key, and how stored pointer moves merge
 * into one event. The mapping is a plain function checked by table. The slot holds state between
 * calls: moves are stored, then taken once as a single event, after which the slot is empty.
 */
#include <gtest/gtest.h>

#include <utility>

#include "app/LayoutKey.h"
#include "app/PointerMoveSlot.h"

namespace {

using platform::EventType;
using platform::WindowEvent;

// An ASCII letter decides the key, so 'Q' typing 'a' maps to 'A'. With a character such as é, a
// letter key keeps its own code, while '1' gives 0. '+' maps to '=', the key it shares.
TEST(MapLayoutKey, FollowsTheLayoutsLettersAndPunctuation) {
  struct Case {
    uint32_t key;
    uint32_t character;
    uint32_t mapped;
  };
  const Case cases[] = {
      {'Q', 'a', 'A'},    {'Q', 'A', 'A'}, {'Q', U'é', 'Q'}, {'Q', '1', 0},   {'Q', 0, 'Q'},     {'1', U'é', 0},
      {'1', 0, '1'},      {'Z', 'y', 'Y'}, {'A', 'z', 'Z'},  {'M', ',', ','}, {'1', '\'', '\''}, {'1', '-', '-'},
      {'1', '.', '.'},    {'1', '/', '/'}, {'1', ';', ';'},  {'1', '[', '['}, {'1', '\\', '\\'}, {'1', ']', ']'},
      {'1', '`', '`'},    {'1', '+', '='}, {'1', '=', '='},  {'1', '!', 0},   {'1', 127, 0},     {'A', U'ü', 'A'},
      {'Z', 0x4e00, 'Z'}, {'[', U'ü', 0},  {256, U'ü', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(app::MapLayoutKey(c.key, c.character), c.mapped) << c.key << " " << c.character;
}

WindowEvent Move(float x, float y, float dx, float dy) {
  return {.type = EventType::kMouseMove, .mouse_x = x, .mouse_y = y, .mouse_dx = dx, .mouse_dy = dy};
}

TEST(PointerMoveSlot, KeepsTheLastPositionAndSumsTheMovement) {
  app::PointerMoveSlot slot;
  EXPECT_FALSE(slot.TakeMove().has_value());
  slot.StoreMove(Move(11, 5, 1, 0));
  slot.StoreMove(Move(13, 5, 2, 0));
  WindowEvent last = Move(16, 6, 3, 1);
  last.modifiers = platform::kModifierLeftButton;
  slot.StoreMove(last);
  const auto taken = slot.TakeMove();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->mouse_x, 16);
  EXPECT_EQ(taken->mouse_y, 6);
  // The sum of 1, 2 and 3, whereas the position and modifiers come from the last move.
  EXPECT_EQ(taken->mouse_dx, 6);
  EXPECT_EQ(taken->mouse_dy, 1);
  EXPECT_EQ(taken->modifiers, platform::kModifierLeftButton);
  EXPECT_FALSE(slot.TakeMove().has_value());
  // Taking starts the sum afresh.
  slot.StoreMove(Move(20, 6, 4, 0));
  EXPECT_EQ(slot.TakeMove()->mouse_dx, 4);
}

}  // namespace
