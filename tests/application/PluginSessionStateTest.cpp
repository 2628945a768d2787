// What the session keeps for plugins: their tools' registrations and queued events, the adapter's events for the
// user's input, the drawings handed to the view, and the pickable items the user deletes or selects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptedTool.h"
#include "application/plugins/PluginSessionState.h"
#include "application/plugins/PluginToolAdapter.h"
#include "tools/Tools.h"
#include "viewport/View.h"

namespace application {
namespace {

using plugincontract::PluginToolEvents;
using plugincontract::ToolEventType;

// Time stands still, so any two presses fall within the double-click interval and only position
// and chaining decide the outcome.
int64_t FixedNow() {
  return 5'000'000'000;
}

// Connects a real tool manager, view and session state, so that input goes in through the tools
// and events come out of the state's queue. Tests usually register plugin tools, select one, send
// input and then take the events; taking them empties the queue.
class PluginSessionStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.SetViewportSize({800, 600}, {800, 600}, 1);
    ASSERT_TRUE(
        tools_.Register({.kind = tools::ToolKind::kSelect, .label = "Select"}, std::make_unique<test::ScriptedTool>()));
    // Select has to exist as the tool to fall back to when a selected plugin tool is unregistered.
    // A failed assertion in SetUp keeps the test body from running.
    ASSERT_TRUE(tools_.Select(context_, tools::ToolKind::kSelect));
  }

  tools::ToolKind Register(const std::string& plugin, const std::string& tool) {
    auto kind = state_.RegisterTool(tools_, plugin, tool, "Title " + tool, true);
    EXPECT_TRUE(kind.has_value());
    // A refusal is reported as a failure and yields kNone, so value() is not called on an error.
    return kind.value_or(tools::ToolKind::kNone);
  }
  // The kind must belong to a registered plugin tool. For another sort of tool the reference cast
  // throws std::bad_cast.
  PluginToolAdapter& Adapter(tools::ToolKind kind) { return dynamic_cast<PluginToolAdapter&>(*tools_.FindTool(kind)); }

  static std::vector<ToolEventType> Types(const PluginToolEvents& entry) {
    std::vector<ToolEventType> types;
    for (const plugincontract::PluginToolEvent& event : entry.events) types.push_back(event.type);
    return types;
  }

  // One plugin's drawing with the given item ids, each a point.
  static std::shared_ptr<const plugincontract::PluginViewport> Drawing(const std::vector<std::string>& ids) {
    plugincontract::PluginViewport drawing;
    // Each drawing contributes one shape and one snap whatever its ids, and one pickable item per
    // id; the counts in the tests below follow from that.
    drawing.shapes.push_back({.kind = plugincontract::ToolShapeKind::kLines, .points = {{0, 0, 0}, {1, 0, 0}}});
    for (const std::string& id : ids) drawing.items.push_back({id, {}, {{0, 0, 0}}});
    drawing.snaps.push_back({.kind = 0, .firstPoint = {1, 2, 3}});
    return std::make_shared<const plugincontract::PluginViewport>(std::move(drawing));
  }

  // Members are constructed in this order, and the context is built from the view, so the view
  // must come first.
  viewport::View view_;
  tools::ToolContext context_{view_, std::nullopt};
  PluginSessionState state_;
  tools::Tools tools_;
};

TEST_F(PluginSessionStateTest, ToolsAreNumberedFromAThousandAndARefusalStillUsesItsNumber) {
  EXPECT_EQ(Register("a", "pen"), tools::ToolKind{1000});
  // Numbers are handed out across plugins, so two tools with the same id "pen" get different
  // kinds.
  EXPECT_EQ(Register("b", "pen"), tools::ToolKind{1001});
  // The tool manager refuses a kind it already has; the number is gone all the same.
  ASSERT_TRUE(
      tools_.Register({.kind = tools::ToolKind{1002}, .label = "Taken"}, std::make_unique<test::ScriptedTool>()));
  auto refused = state_.RegisterTool(tools_, "c", "pen", "Pen", false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, document::DocumentError::kRejected);
  EXPECT_EQ(refused.error().message, "tool ID is already registered");
  // 1002 went to the refused attempt, so the next registration continues at 1003 instead of trying
  // the taken number again.
  EXPECT_EQ(Register("c", "pen"), tools::ToolKind{1003});
  EXPECT_EQ(tools_.FindEntry(tools::ToolKind{1000})->label, "Title pen");
}

TEST_F(PluginSessionStateTest, EventsOfOneToolInARowMakeOneEntryAndUnseenMovesCollapse) {
  const tools::ToolKind a = Register("p", "a");
  const tools::ToolKind b = Register("p", "b");
  // The clock has to be fixed before the presses below; with real time the double click would
  // depend on how fast the test runs.
  Adapter(a).SetClock(&FixedNow);
  ASSERT_TRUE(tools_.Select(context_, a));
  (void)tools_.OnPointerMove(context_, 0, {10, 10});
  (void)tools_.OnPointerMove(context_, tools::kShift, {12, 14});
  (void)tools_.OnButtonDown(context_, 0, tools::kCtrl, {12, 14});
  (void)tools_.OnButtonUp(context_, 0, 0, {12, 14});
  // A second press within 400 ms and 4 pixels is a double click too; a third does not chain.
  (void)tools_.OnButtonDown(context_, 0, 0, {14, 14});
  (void)tools_.OnButtonUp(context_, 0, 0, {14, 14});
  (void)tools_.OnButtonDown(context_, 0, 0, {14, 14});
  (void)tools_.OnButtonUp(context_, 0, 0, {14, 14});
  // Leaving the first tool queues its cancel and deactivate events. Returning to it afterwards
  // puts the other tool's entry in between.
  ASSERT_TRUE(tools_.Select(context_, b));
  ASSERT_TRUE(tools_.Select(context_, a));

  const std::vector<PluginToolEvents> taken = state_.TakeToolEvents();
  // Entries are joined only while the same tool keeps receiving events, so a, b, a gives three and
  // not two.
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].tool_id, "a");
  // The two moves became one. The press at (14, 14) is 2 pixels from the one at (12, 14) and adds
  // a double click after its down event. The third press is at the same place and time, yet gives
  // only a down event, because a double click does not start another.
  EXPECT_EQ(Types(taken[0]),
            (std::vector<ToolEventType>{ToolEventType::kActivate, ToolEventType::kMove, ToolEventType::kDown,
                                        ToolEventType::kUp, ToolEventType::kDown, ToolEventType::kDoubleClick,
                                        ToolEventType::kUp, ToolEventType::kDown, ToolEventType::kUp,
                                        ToolEventType::kCancel, ToolEventType::kDeactivate}));
  const plugincontract::PluginToolEvent& move = taken[0].events[1];
  // The collapsed move has the position and the modifiers of the later one.
  EXPECT_EQ(move.x, 12);
  EXPECT_EQ(move.y, 14);
  EXPECT_TRUE(move.shift);
  EXPECT_TRUE(taken[0].events[2].ctrl);
  // Index 9 is the cancel event that precedes deactivation.
  EXPECT_EQ(taken[0].events[9].reason, "reselected");
  EXPECT_EQ(taken[1].tool_id, "b");
  EXPECT_EQ(Types(taken[2]), (std::vector<ToolEventType>{ToolEventType::kActivate}));
  EXPECT_TRUE(state_.TakeToolEvents().empty());
}

TEST_F(PluginSessionStateTest, KeysAndTypedValuesBecomeTheirEvents) {
  const tools::ToolKind a = Register("p", "a");
  ASSERT_TRUE(tools_.Select(context_, a));
  (void)tools_.OnKeyDown(context_, tools::Key::kA, false, 0);
  (void)tools_.OnKeyDown(context_, tools::Key::kA, true, 0);
  (void)tools_.OnKeyUp(context_, tools::Key::kA, 0);
  for (const char c : std::string("12.5")) (void)tools_.OnCharacter(context_, static_cast<uint32_t>(c));
  // Typed characters collect in the adapter's measurement box and queue nothing by themselves.
  EXPECT_EQ(Adapter(a).MeasurementState().value, "12.5");
  (void)tools_.OnKeyDown(context_, tools::Key::kBackspace, false, 0);
  (void)tools_.OnKeyDown(context_, tools::Key::kEnter, false, 0);
  const std::vector<PluginToolEvents> taken = state_.TakeToolEvents();
  ASSERT_EQ(taken.size(), 1u);
  const std::vector<plugincontract::PluginToolEvent>& events = taken[0].events;
  // Activation, the key press, its repeat, the release and the value. The four characters,
  // Backspace and Enter leave no events of their own: Backspace edits the text and Enter submits
  // it.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1].key, "a");
  EXPECT_FALSE(events[1].repeat);
  EXPECT_TRUE(events[2].repeat);
  EXPECT_EQ(events[3].type, ToolEventType::kKeyUp);
  EXPECT_EQ(events[4].type, ToolEventType::kValue);
  // Backspace took the 5 off "12.5". The text is passed on as typed, trailing point included, and
  // not as a parsed number.
  EXPECT_EQ(events[4].text, "12.");
}

TEST_F(PluginSessionStateTest, UnregisteringDropsTheToolsEventsAndAnotherDocumentDropsOnlyInput) {
  const tools::ToolKind a = Register("p", "a");
  const tools::ToolKind b = Register("p", "b");
  ASSERT_TRUE(tools_.Select(context_, a));
  (void)tools_.OnPointerMove(context_, 0, {1, 1});
  ASSERT_TRUE(tools_.Select(context_, b));
  (void)tools_.OnPointerMove(context_, 0, {2, 2});
  // Called while both tools have events waiting. For the tool that stays registered, the move goes
  // and the activation remains, as the check below shows.
  state_.DropQueuedInput();
  state_.UnregisterTool(tools_, context_, a);
  EXPECT_EQ(tools_.FindTool(a), nullptr);
  std::vector<PluginToolEvents> taken = state_.TakeToolEvents();
  // All that was queued for the unregistered tool is gone, leaving only the entry of the other
  // one.
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].tool_id, "b");
  EXPECT_EQ(Types(taken[0]), (std::vector<ToolEventType>{ToolEventType::kActivate}));
  // The selected tool falls back to Select when it goes.
  state_.UnregisterTool(tools_, context_, b);
  EXPECT_EQ(tools_.SelectedKind(), tools::ToolKind::kSelect);
  EXPECT_TRUE(state_.TakeToolEvents().empty());
  // The kind is already gone here, so this covers a repeated unregistration.
  state_.UnregisterTool(tools_, context_, b);
}

TEST_F(PluginSessionStateTest, AStateReachesOnlyItsToolWithItsImagesResolved) {
  const tools::ToolKind a = Register("p", "a");
  auto picture = std::make_shared<const image::ImageBitmap>();
  // Knows only image "1" of plugin "p" and answers null for anything else, so the two shapes below
  // cover a found and a missing image.
  state_.SetImageResolver([&](std::string_view plugin, std::string_view image) {
    return plugin == "p" && image == "1" ? picture : nullptr;
  });
  plugincontract::PluginToolState shown{.status = "Pick a point", .measurement = "3 m"};
  shown.shapes.push_back({.kind = plugincontract::ToolShapeKind::kImage, .image = "1"});
  shown.shapes.push_back({.kind = plugincontract::ToolShapeKind::kImage, .image = "2"});
  state_.SetToolState(tools_, "p", "a", shown);
  // No tool has this id, so the state must be dropped without touching the one set just before.
  state_.SetToolState(tools_, "p", "nobody", {.status = "lost"});
  const PluginToolAdapter& adapter = Adapter(a);
  EXPECT_EQ(adapter.Status().message, "Pick a point");
  EXPECT_EQ(adapter.MeasurementLabel(), "Value");
  // The measurement text in the state puts the box into its value state without any typing.
  EXPECT_EQ(adapter.MeasurementState().state, tools::MeasurementBox::State::kValue);
  // Compares pointers: the shape shares the resolver's bitmap. The shape whose image is not found
  // stays in the list with a null image.
  EXPECT_EQ(adapter.State().shapes[0].resolved_image, picture);
  EXPECT_EQ(adapter.State().shapes[1].resolved_image, nullptr);
}

TEST_F(PluginSessionStateTest, SnapsAndItemsAreRebuiltOnlyForNewDrawings) {
  const auto first = Drawing({"a", "b"});
  // Each input gives the plugin id, a token and the drawing. The second has no drawing and adds
  // neither items nor snaps nor shapes.
  const std::vector<PluginViewportInput> inputs = {{"p", 7, first}, {"q", 2, nullptr}};
  state_.SetViewportContent(view_, inputs);
  ASSERT_EQ(view_.PluginPickableItems().size(), 2u);
  // The view's ids join the plugin id and the item id with a separator. The literal is split
  // because b is a hexadecimal digit and "\x1fb" would be read as a single escape.
  EXPECT_EQ(view_.PluginPickableItems()[1].id, std::string("p\x1f") + "b");
  EXPECT_EQ(view_.PluginSnapTargets().size(), 1u);
  EXPECT_EQ(state_.OverlayShapes().size(), 1u);

  // The same drawings again: the shapes are drawn anew, the view's lists are left as they are.
  view_.SetPluginPickableItems({});
  state_.SetViewportContent(view_, inputs);
  // The list was emptied by hand just before, so staying empty proves that the repeated hand-over
  // did not write it again.
  EXPECT_TRUE(view_.PluginPickableItems().empty());
  EXPECT_EQ(state_.OverlayShapes().size(), 1u);
  // Another document is installed: the next hand-over rebuilds them once.
  state_.ResetForDocument();
  // The inputs are the same as before, so only the reset can have caused the rebuild.
  state_.SetViewportContent(view_, inputs);
  EXPECT_EQ(view_.PluginPickableItems().size(), 2u);
  // No inputs at all also counts as a change and has to clear what the view and the overlay still
  // hold.
  state_.SetViewportContent(view_, std::vector<PluginViewportInput>{});
  EXPECT_TRUE(view_.PluginPickableItems().empty());
  EXPECT_TRUE(state_.OverlayShapes().empty());
}

TEST_F(PluginSessionStateTest, DeletingSelectedItemsQueuesOneRequestPerPlugin) {
  // Without selected items there is nothing to request, and the false result says so.
  EXPECT_FALSE(state_.DeleteSelectedItems(view_));
  state_.SetViewportContent(
      view_, std::vector<PluginViewportInput>{{"p", 7, Drawing({"a", "b", "c"})}, {"q", 3, Drawing({"a"})}});
  const std::string p = std::string("p") + kPluginItemSeparator;
  const std::string q = std::string("q") + kPluginItemSeparator;
  // The two items of p are placed around the one of q, so the requests must be grouped by plugin
  // and not merely by neighbouring items.
  view_.SetPluginSelection({p + "c", q + "a", p + "a"});
  EXPECT_EQ(state_.SelectedItems(view_), (std::vector<SelectedPluginItem>{{"p", "c"}, {"q", "a"}, {"p", "a"}}));
  ASSERT_TRUE(state_.DeleteSelectedItems(view_));
  EXPECT_TRUE(view_.GetPluginSelection().empty());
  const std::vector<PluginItemDeletion> requests = state_.TakeDeleteRequests();
  // Plugins come in the order of their first selected item, and the ids within one request keep
  // the selection order, c before a.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].plugin_id, "p");
  // The token handed over with the drawing comes back with the request, 7 for p and 3 for q.
  EXPECT_EQ(requests[0].token, 7u);
  EXPECT_EQ(requests[0].item_ids, (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(requests[1].token, 3u);
  EXPECT_TRUE(state_.TakeDeleteRequests().empty());

  // Inverting one of four selects the other three, in the view's order.
  view_.SetPluginSelection({p + "b"});
  // Deleting only queued requests and cleared the selection. The view still holds all four items,
  // which is why three are left to select here.
  state_.InvertItemSelection(view_);
  EXPECT_EQ(view_.GetPluginSelection(), (std::vector<std::string>{p + "a", p + "c", q + "a"}));
}

}  // namespace
}  // namespace application
