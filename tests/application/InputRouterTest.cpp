/*
 * Sends hand-built viewport events through RouteViewportInput and checks which alternative of
 * RouteResult comes back, then checks the key translation from input keys to tool keys. The router
 * state lives in the fixture, so a press and a later release are seen as one gesture, and rows of
 * a table share that state within a test. The capture argument says whether the interface
 * currently claims the mouse or the keyboard.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/input/InputKey.h"
#include "application/input/InputRouter.h"
#include "foundation/text/AsciiCase.h"
#include "model/Model.h"
#include "tools/EditContext.h"
#include "tools/ToolContext.h"
#include "tools/Tools.h"
#include "viewport/View.h"

namespace application::input_router_test {
namespace {

using P2 = cgmath::Point2<float>;

ViewportEvent Button(ViewportEventKind kind, P2 at, MouseButton button) {
  return ViewportEvent{kind, at, 0, 0, button, InputKey::kNone, 0};
}
// Defaults to a first press without modifiers; repeat marks the events a held key keeps producing.
ViewportEvent KeyDown(InputKey key, uint32_t modifiers = 0, bool repeat = false) {
  return ViewportEvent{ViewportEventKind::kKeyDown, {}, 0, 0, MouseButton::kNone, key, modifiers, repeat};
}

class InputRouterTest : public ::testing::Test {
 protected:
  InputRouterTest() : context_(*model::InstancePath::Root(model_)) { view_.SetViewportSize({400, 300}, {400, 300}, 1); }

  // The tool context is rebuilt for each event from the fixture's members, while state_ and tools_
  // carry over from one call to the next.
  RouteResult Route(const ViewportEvent& event, uint16_t capture = 0) {
    tools::ToolContext context{view_, tools::ToolDocument{model_, context_.selection, context_, context_.path}};
    return RouteViewportInput(state_, tools_, context, event, capture);
  }

  model::Model model_;
  // Must follow model_, because the constructor builds it from that model's root path.
  tools::EditContext context_;
  viewport::View view_;
  tools::Tools tools_;
  RouterState state_;
};

TEST_F(InputRouterTest, ARightClickWithinFourPixelsIsAContextClick) {
  struct Case {
    std::string name;
    P2 release;
    uint16_t capture;
    bool context_click;
  };
  // Presses happen at {100, 100}, so a release at {103, 100} has moved 3 pixels and still counts
  // as a click, while {105, 100} has moved 5 and does not.
  const std::vector<Case> cases = {
      {"3 pixels of wobble", {103, 100}, 0, true},
      {"5 pixels away", {105, 100}, 0, false},
      {"the interface holds the mouse", {100, 100}, kCaptureMouse, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capture applies to the press alone. In the last row the release arrives uncaptured at the
    // same spot, yet must not complete a click whose press belonged to the interface.
    Route(Button(ViewportEventKind::kButtonDown, {100, 100}, MouseButton::kRight), c.capture);
    const RouteResult released = Route(Button(ViewportEventKind::kButtonUp, c.release, MouseButton::kRight));
    EXPECT_EQ(std::holds_alternative<ContextClick>(released), c.context_click);
  }
}

TEST_F(InputRouterTest, ViewportChordsBecomeSessionActionsOnlyOnAFirstPress) {
  struct Case {
    std::string name;
    ViewportEvent event;
    uint16_t capture;
    // Index of the expected SessionAction alternative, or nullopt when the event must not become a
    // session action. Comparing indexes checks the kind of action, not its contents.
    std::optional<size_t> action;
  };
  // Modifiers must match exactly: G alone and Ctrl+G give different actions, and adding Super to
  // Ctrl+G gives none.
  const std::vector<Case> cases = {
      {"Ctrl+G", KeyDown(InputKey::kG, kModifierCtrl), 0, SessionAction(MakeGroupAction{}).index()},
      {"G", KeyDown(InputKey::kG), 0, SessionAction(RequestMakeComponentAction{}).index()},
      {"Shift+Z", KeyDown(InputKey::kZ, kModifierShift), 0, SessionAction(ZoomExtentsAction{}).index()},
      {"Delete", KeyDown(InputKey::kDelete), 0, SessionAction(DeleteSelectionAction{}).index()},
      {"Ctrl+G with Super held too", KeyDown(InputKey::kG, kModifierCtrl | kModifierSuper), 0, std::nullopt},
      {"a repeated Ctrl+G", KeyDown(InputKey::kG, kModifierCtrl, true), 0, std::nullopt},
      {"Ctrl+G while the interface types", KeyDown(InputKey::kG, kModifierCtrl), kCaptureKeyboard, std::nullopt},
      {"Ctrl+Z is the interface's", KeyDown(InputKey::kZ, kModifierCtrl), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RouteResult routed = Route(c.event, c.capture);
    const auto* action = std::get_if<SessionAction>(&routed);
    // Fatal on purpose: past this line a non-null action implies that c.action holds a value, so
    // it can be dereferenced below.
    ASSERT_EQ(action != nullptr, c.action.has_value());
    if (action != nullptr) {
      EXPECT_EQ(action->index(), *c.action);
    }
  }
}

TEST_F(InputRouterTest, AHeldDeleteClearsTheOutcomeInsteadOfDeletingAgain) {
  // Differs from the Delete row above only in the repeat flag, which turns a deletion into
  // ClearOutcome.
  EXPECT_TRUE(std::holds_alternative<ClearOutcome>(Route(KeyDown(InputKey::kDelete, 0, true))));
}

TEST(TranslateViewportKeyTest, KeysWithoutANameOfTheirOwnMapAsListed) {
  struct Case {
    InputKey input;
    tools::Key tool;
  };
  // Delete and F4 have no tool key and give kNone, as does a value outside the enumerators, here
  // made from -1.
  const Case cases[] = {
      {InputKey::kShift, tools::Key::kShift}, {InputKey::kControl, tools::Key::kCtrl},
      {InputKey::kAlt, tools::Key::kAlt},     {InputKey::kSuper, tools::Key::kCommand},
      {InputKey::kDelete, tools::Key::kNone}, {InputKey::kF4, tools::Key::kNone},
      {InputKey::kNone, tools::Key::kNone},   {static_cast<InputKey>(-1), tools::Key::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateViewportKey(c.input), c.tool) << static_cast<int>(c.input);
  }
}

// A named input key reaches the tools as their key of the same name, and each of the tools' keys is reached from
// exactly one input key, so neither list can gain or reorder a key without the other.
TEST(TranslateViewportKeyTest, EveryToolsKeyComesFromOneInputKeyOfTheSameName) {
  // Counts how many input keys lead to each tool key.
  std::map<tools::Key, int> sources;
  for (int code = 0; code < 256; ++code) {
    const auto input = static_cast<InputKey>(code);
    const tools::Key tool = TranslateViewportKey(input);
    if (tool == tools::Key::kNone) continue;
    ++sources[tool];
    const std::string_view name = InputKeyName(input);
    // An input key with an empty name still counts as a source; only the name comparison is
    // skipped for it.
    if (!name.empty()) {
      EXPECT_EQ(AsciiLower(name), tools::KeyName(tool)) << "input key " << code;
    }
  }
  // Walks up from 1 until a code has no name, so tool keys must be numbered without gaps to be
  // covered. Indexing the map inserts 0 for a key that was never reached, so a missing source
  // fails as surely as a duplicate, which would give 2.
  for (uint32_t code = 1; !tools::KeyName(static_cast<tools::Key>(code)).empty(); ++code) {
    EXPECT_EQ(sources[static_cast<tools::Key>(code)], 1) << tools::KeyName(static_cast<tools::Key>(code));
  }
}

}  // namespace
}  // namespace application::input_router_test
