#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/InputRouter.h"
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
ViewportEvent KeyDown(InputKey key, uint32_t modifiers = 0, bool repeat = false) {
  return ViewportEvent{ViewportEventKind::kKeyDown, {}, 0, 0, MouseButton::kNone, key, modifiers, repeat};
}

class InputRouterTest : public ::testing::Test {
 protected:
  InputRouterTest() : context_(*model::InstancePath::Root(model_)) { view_.SetViewportSize({400, 300}, {400, 300}, 1); }

  RouteResult Route(const ViewportEvent& event, uint16_t capture = 0) {
    tools::ToolContext context{view_, tools::ToolDocument{model_, context_.selection, context_, context_.path}};
    return RouteViewportInput(state_, tools_, context, event, capture);
  }

  model::Model model_;
  document::EditContext context_;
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
  const std::vector<Case> cases = {
      {"3 pixels of wobble", {103, 100}, 0, true},
      {"5 pixels away", {105, 100}, 0, false},
      {"the interface holds the mouse", {100, 100}, kCaptureMouse, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
    std::optional<size_t> action;
  };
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
    ASSERT_EQ(action != nullptr, c.action.has_value());
    if (action != nullptr) {
      EXPECT_EQ(action->index(), *c.action);
    }
  }
}

TEST_F(InputRouterTest, AHeldDeleteClearsTheOutcomeInsteadOfDeletingAgain) {
  EXPECT_TRUE(std::holds_alternative<ClearOutcome>(Route(KeyDown(InputKey::kDelete, 0, true))));
}

TEST(TranslateViewportKeyTest, KeysMapToTheToolsKeysAndDeleteToNone) {
  EXPECT_EQ(TranslateViewportKey(InputKey::kBackspace), tools::Key::kBackspace);
  EXPECT_EQ(TranslateViewportKey(InputKey::kDelete), tools::Key::kNone);
  EXPECT_EQ(TranslateViewportKey(InputKey::kA), tools::Key::kA);
  EXPECT_EQ(TranslateViewportKey(InputKey::kX), tools::Key::kX);
  EXPECT_EQ(TranslateViewportKey(InputKey::kEnter), tools::Key::kEnter);
  EXPECT_EQ(TranslateViewportKey(InputKey::kF4), tools::Key::kNone);
}

}  // namespace
}  // namespace application::input_router_test
