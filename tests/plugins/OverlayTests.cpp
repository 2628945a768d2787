// The plugins' drawings over the viewport: overlays, snap targets and pickable items read once a frame, the
// failures that turn a plugin's overlays off, the tools' previews, and items handed back for deletion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "model/Model.h"

namespace plugins::testing {
namespace {

// Draws what `globalThis.mode` says; "items" gives items a command can then delete.
constexpr std::string_view kOverlayDrawer = R"(
export function activate(context) {
  globalThis.mode = "lines";
  context.registerCommand({ id: "mode", title: "Mode", run: () => { globalThis.mode = globalThis.next; } });
  context.registerCommand({ id: "big", title: "Big", run: () => { globalThis.next = "big"; } });
  context.registerCommand({ id: "bad", title: "Bad", run: () => { globalThis.next = "bad"; } });
  context.registerCommand({ id: "throws", title: "Throws", run: () => { globalThis.next = "throws"; } });
  context.addOverlay((view) => {
    if (globalThis.mode === "big") view.text([0, 0, 0], "x".repeat(8 * 1024 * 1024));
    if (globalThis.mode === "bad") view.lines([[0, 0, 0], [1, 0, 0]], { width: NaN });
    view.lines([[0, 0, 0], [1, 0, 0]], { color: { r: 1, g: 0, b: 1 }, width: 3, stipple: "dashed" });
    view.box([0, 0, 0], [1, 2, 3]);
    view.points([[5, 5, 5]]);
    view.polyline([[10, 10], [20, 10]], { screen: true });
  });
  context.addOverlay((view) => {
    if (globalThis.mode !== "throws") return;
    view.lines([[0, 0, 0], [1, 1, 1]]);
    view.lines([[0, 0, 0], [2, 2, 2]]);
    throw new Error("boom");
  });
  context.addSnapProvider(() => [{ point: [1, 2, 3], label: "Peg" }, { line: [[0, 0, 0], [0, 0, 9]], infinite: 1 },
    { plane: { point: [0, 0, 1], normal: [0, 0, 1] } }]);
  context.addSnapProvider(() => null);
  context.addPickableItems({ items: () => [{ id: "a", points: [[1, 1, 1]] }, { id: "b", lines: [[[0, 0, 0], [1, 0, 0]]] }],
    onDelete(ids) { context.documentData.set("deleted", ids.join(",")); } });
  context.addPickableItems({ items: () => [{ id: "a", points: [[2, 2, 2]] }] });
  context.addPickableItems({ items: () => [{ id: "c", points: [[3, 3, 3]] }] });
}
)";

// Each test starts with the drawer plugin freshly loaded, so hooks removed by one test are back
// for the next.
class OverlayTest : public HostFixture {
 protected:
  // The base set-up has to come first, because the steps after it use what the fixture inherits.
  // The plugin is written before LoadFolder, which has to find it on disk.
  void SetUp() override {
    HostFixture::SetUp();
    WritePlugin("drawer", kOverlayDrawer);
    LoadFolder();
    host_->SetViewportState({camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45), 800, 600});
  }
  // Each call stands for one frame: it runs the plugin's hooks that are still registered, so
  // calling it twice also shows what the first call changed.
  std::vector<plugincontract::PluginViewportEntry> Draw() { return host_->DrawOverlays(document_, Options()); }
  // Takes two commands: the one named by the mode only sets globalThis.next, and "mode" then
  // copies that into globalThis.mode. The overlays read the mode while drawing, so the switch
  // shows from the next Draw on. A failed ASSERT here leaves only this helper, and the test goes
  // on.
  void Switch(std::string_view mode) {
    ASSERT_EQ(Run("drawer", mode), "");
    ASSERT_EQ(Run("drawer", "mode"), "");
  }
};

// The first frame contains a failure, the second is the first without it, and the third repeats
// the second. That is why sharing is checked between the second and third frames and not between
// the first two.
TEST_F(OverlayTest, ADrawingIsReadOnceAndSharedWhileItsTextStaysTheSame) {
  const std::vector<plugincontract::PluginViewportEntry> first = Draw();
  // One entry for the whole plugin, although it registers two overlays, two snap providers and
  // three item providers.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].plugin_id, "drawer");
  EXPECT_EQ(first[0].generation, StatusOf("drawer").generation);
  // This reference points into the drawing that the entries in `first` hold, so `first` has to
  // outlive it.
  const plugincontract::PluginViewport& drawing = *first[0].drawing;
  // The four shapes are the first overlay's lines, box, points and polyline, in call order. The
  // second overlay returns early unless the mode is "throws".
  ASSERT_EQ(drawing.shapes.size(), 4u);
  const plugincontract::PluginToolShape& line = drawing.shapes[0];
  // The script gives only r, g and b; the alpha it leaves out becomes 1.
  EXPECT_EQ(line.color, (plugincontract::PluginColor{1, 0, 1, 1}));
  EXPECT_EQ(line.width, 3);
  EXPECT_EQ(line.stipple, plugincontract::Stipple::kDashed);
  // The box's twelve edges, its last one from corner 3 (1, 2, 0) to corner 7 (1, 2, 3).
  ASSERT_EQ(drawing.shapes[1].points.size(), 24u);
  // Twelve edges of two points each make 24 points, so index 23 is the far end of the last edge.
  EXPECT_EQ(drawing.shapes[1].points[23], (cgmath::Point3<double>{1, 2, 3}));
  // The box was drawn without a style, so this is the default colour. In the same way, the width
  // of 6 below is what points get when none is given.
  EXPECT_EQ(drawing.shapes[1].color, (plugincontract::PluginColor{0.1f, 0.1f, 0.1f, 1}));
  EXPECT_EQ(drawing.shapes[2].width, 6);
  EXPECT_TRUE(drawing.shapes[3].screen);
  // All three come from the first provider. The second returns null, which adds nothing and
  // doesn't count as a failure, as the single message below shows.
  ASSERT_EQ(drawing.snaps.size(), 3u);
  EXPECT_EQ(drawing.snaps[0].label, "Peg");
  // The script passes `infinite: 1`, so a truthy number is enough and it need not be a boolean.
  EXPECT_TRUE(drawing.snaps[1].infinite);
  EXPECT_EQ(drawing.snaps[2].kind, 2);
  // The second provider's duplicate id removed it; the first and third keep their items.
  ASSERT_EQ(drawing.items.size(), 3u);
  // Item "b" has one line. Its two ends are stored one after the other, so one line gives two
  // entries here, not one.
  EXPECT_EQ(drawing.items[1].segments.size(), 2u);
  EXPECT_EQ(drawing.items[2].id, "c");
  // Taking the messages also empties the queue. The check at the end of the test can therefore
  // tell that the removed provider reported nothing more in the second and third frames.
  EXPECT_EQ(host_->TakeMessages(),
            std::vector<std::string>{"Plugin drawer: A pickable item provider was removed after it failed: Two "
                                     "pickable items have the id 'a'"});
  // Without the error the text differs once; from then on it is the same text and the same shared drawing.
  const std::vector<plugincontract::PluginViewportEntry> second = Draw();
  const std::vector<plugincontract::PluginViewportEntry> third = Draw();
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(third.size(), 1u);
  // These compare the pointers, not the contents: the second frame has a drawing object of its
  // own, and the third hands out that very object again.
  EXPECT_NE(second[0].drawing, first[0].drawing);
  EXPECT_EQ(third[0].drawing, second[0].drawing);
  EXPECT_FALSE(host_->HasMessages());
}

TEST_F(OverlayTest, AFailingOverlayGoesAloneAndTheRestIsShown) {
  Switch("throws");
  const std::vector<plugincontract::PluginViewportEntry> drawn = Draw();
  ASSERT_EQ(drawn.size(), 1u);
  // The throwing overlay drew two lines before its error. A count of 4 and not 4 + 2 = 6 shows
  // that what an overlay drew before failing is dropped with it.
  EXPECT_EQ(drawn[0].drawing->shapes.size(), 4u);
  const std::vector<std::string> messages = host_->TakeMessages();
  // No frame was drawn before the switch, so this one also reports the item provider with the
  // duplicate id. The overlay's message comes first.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Plugin drawer: An overlay was removed after it failed: boom");
}

// Contrasts two outcomes: going over the size limit silences the whole plugin, while an exception
// costs only the hook that threw. Both are undone by turning the plugin off and on.
TEST_F(OverlayTest, TooMuchTurnsOverlaysOffAndAFailureRemovesOneUntilThePluginStartsAgain) {
  struct Case {
    std::string mode;
    std::string message;
  };
  const Case cases[] = {
      {"big",
       "Plugin drawer: its overlays drew more than 8 MiB\nIts overlays are off until it is turned off and on again or "
       "reloads"},
      {"bad", "Plugin drawer: TypeError: Widths must be finite numbers"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.mode);
    (void)Draw();
    (void)host_->TakeMessages();
    // The frame drawn just before, with its messages thrown away, gets the duplicate id's report
    // out of the way. What is taken after the switch then belongs to this mode alone.
    Switch(item.mode);
    const std::vector<plugincontract::PluginViewportEntry> drawn = Draw();
    const std::vector<std::string> messages = host_->TakeMessages();
    // The text alone has 8 * 1024 * 1024 = 8388608 characters, which is the full 8 MiB, so the
    // other shapes of the same frame push the total over it.
    if (item.mode == "big") {
      // The plugin has no entry at all, so its snap targets and pickable items are gone along with
      // the shapes.
      EXPECT_TRUE(drawn.empty());
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], item.message);
      // Being off lasts beyond the frame that went over the limit.
      EXPECT_TRUE(Draw().empty());
    } else {
      // A throwing overlay is removed by the prelude; the plugin's other hooks still draw.
      ASSERT_EQ(drawn.size(), 1u);
      // Guards the index on the next line, which would be out of bounds on an empty list.
      ASSERT_FALSE(messages.empty());
      EXPECT_TRUE(messages[0].starts_with("Plugin drawer: An overlay was removed after it failed: ")) << messages[0];
    }
    // Turning the plugin on runs activate again, which sets the mode back to "lines" and registers
    // the hooks anew. Without this the second case would start with its overlays still off.
    ASSERT_TRUE(host_->SetEnabled(document_, "drawer", false, Options()));
    ASSERT_TRUE(host_->SetEnabled(document_, "drawer", true, Options()));
    EXPECT_EQ(Draw().size(), 1u);
  }
}

// The frame drawn first removes the second item provider for its duplicate id, which leaves "a"
// and "b" with the first provider and "c" with the third.
TEST_F(OverlayTest, ItemsGoBackToTheProviderThatGaveThemInOneUndoStep) {
  (void)Draw();
  (void)host_->TakeMessages();
  // Callers hand this number back with the ids, so that the host can tell whether the items come
  // from the plugin run that is still active.
  const uint64_t generation = StatusOf("drawer").generation;
  const uint64_t revision = document_.GetModel().GetRevision();
  // A mix on purpose: "b" and "a" belong to the provider with onDelete, "c" to one without it, and
  // "zz" to none. The call still succeeds, so ids that nobody can delete are passed over.
  const std::vector<std::string> ids = {"b", "c", "a", "zz"};
  // The result is an optional error, so false means success.
  EXPECT_FALSE(host_->DeleteItems(document_, "drawer", generation, ids, Options()));
  EXPECT_EQ(document_.GetModel().GetUndoName(), "Delete Plugin drawer Items");
  // The provider's onDelete stores the ids in the document's data, and that change is what raises
  // the revision.
  EXPECT_GT(document_.GetModel().GetRevision(), revision);

  // Only "c", whose provider has no onDelete: no operation.
  const uint64_t after = document_.GetModel().GetRevision();
  EXPECT_FALSE(host_->DeleteItems(document_, "drawer", generation, std::vector<std::string>{"c"}, Options()));
  EXPECT_EQ(document_.GetModel().GetRevision(), after);

  struct Case {
    std::string plugin;
    uint64_t generation;
    std::string message;
  };
  // A generation that differs from the running one is taken as a restart, even when it is higher,
  // as generation + 1 is here.
  const Case refusals[] = {
      {"nobody", generation, "No plugin 'nobody' is running"},
      {"drawer", generation + 1, "Plugin drawer restarted, so its items were left alone"},
  };
  for (const Case& item : refusals) {
    const std::optional<scripting::ScriptError> error =
        host_->DeleteItems(document_, item.plugin, item.generation, ids, Options());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, item.message);
  }
  EXPECT_EQ(document_.GetModel().GetRevision(), after);
  // Refusals go back to the caller as the returned error and are not queued as messages as well.
  EXPECT_FALSE(host_->HasMessages());
}

using OverlayHookTest = HostFixture;

// Each hook added by its own command; what it draws wrong removes it with the message.
struct HookCase {
  // A JavaScript statement that is pasted unchanged into the plugin's source, where `context` is
  // the name it can use.
  std::string hook;
  std::string message;  // after "Plugin hooks: "
};

// All the cases share one running plugin. That works because each faulty hook is removed in the
// frame where it fails, before the next case adds its own.
TEST_F(OverlayHookTest, WhatAHookGetsWrongIsNamedAndRemovesIt) {
  const HookCase cases[] = {
      {"context.addOverlay((v) => v.box([0, 0, 0], [1, 1, 1], { screen: true }))",
       "An overlay was removed after it failed: Boxes are in model space; draw screen rectangles with polyline"},
      {"context.addOverlay((v) => v.box([0, 0, 0], [1, 1, 1], { transformation: 2 }))",
       "An overlay was removed after it failed: A box's transformation must be a Transformation"},
      {"context.addOverlay((v) => v.lines([[0, 0, 0], [1, 0, 0]], { stipple: 'wavy' }))",
       "An overlay was removed after it failed: A stipple is \"solid\", \"dashed\" or \"dotted\""},
      {"context.addOverlay((v) => v.lines([[0, 0, 0], [1, 0, 0]], 5))",
       "An overlay was removed after it failed: Preview styles must be objects"},
      {"context.addOverlay((v) => v.polyline([[1]], { screen: true }))",
       "An overlay was removed after it failed: Screen points must be [x, y] arrays"},
      {"context.addOverlay((v) => v.image({}, []))",
       "An overlay was removed after it failed: view.image draws an image from context.loadImage or "
       "context.createImage"},
      {"context.addOverlay(async () => {})",
       "An overlay was removed after it failed: Overlays must be synchronous: don't use async functions or await in "
       "them"},
      {"context.addSnapProvider(() => [5])",
       "A snap provider was removed after it failed: Snap targets are objects with a point, a line or a plane"},
      {"context.addSnapProvider(() => [{ line: [[0, 0, 0], [1, 0, 0], [2, 0, 0]] }])",
       "A snap provider was removed after it failed: A snap line is two points"},
      {"context.addSnapProvider(() => [{ point: [0, 0, 0], label: 3 }])",
       "A snap provider was removed after it failed: Snap target labels must be strings"},
      {"context.addPickableItems({ items: () => [{ id: '' }] })",
       "A pickable item provider was removed after it failed: Pickable items are objects with a non-empty string id"},
      {"context.addPickableItems({ items: () => [{ id: 'q' }] })",
       "A pickable item provider was removed after it failed: The item 'q' has no lines or points to pick it by"},
      {"context.addPickableItems({ items: () => [{ id: 'q', lines: [[[0, 0, 0]]] }] })",
       "A pickable item provider was removed after it failed: An item's lines are pairs of points"},
  };
  // Each case becomes one function in a script array, for example `(context) => {
  // context.addSnapProvider(() => [5]); },`. They form a single module, so a syntax error in one
  // hook would keep the whole plugin from loading.
  std::string source = "const cases = [\n";
  for (const HookCase& item : cases) source += "  (context) => { " + item.hook + "; },\n";
  // Activation registers only the commands. A hook is added when its command runs, so no case can
  // fail before its turn.
  source +=
      "];\nexport function activate(context) {\n"
      "  cases.forEach((run, i) => context.registerCommand({ id: 'h' + i, title: 'H', run: () => run(context) }));\n"
      "}\n";
  WritePlugin("hooks", source);
  LoadFolder();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].hook);
    // Command "h0" adds the hook of cases[0], "h1" that of cases[1] and so on. Adding a faulty
    // hook succeeds; the fault comes out when the next frame calls it.
    ASSERT_EQ(Run("hooks", "h" + std::to_string(i)), "");
    (void)host_->TakeMessages();
    // The frame still shows what the plugin's other hooks drew: here, nothing.
    const std::vector<plugincontract::PluginViewportEntry> drawn = host_->DrawOverlays(document_, Options());
    // The frame in which the hook fails still has an entry for the plugin, but an empty one. In
    // the frame after that the entry is gone too.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].drawing->shapes.empty() && drawn[0].drawing->snaps.empty() && drawn[0].drawing->items.empty());
    EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"Plugin hooks: " + cases[i].message});
    // Removed: the next frame draws nothing and says nothing.
    EXPECT_TRUE(host_->DrawOverlays(document_, Options()).empty());
    EXPECT_FALSE(host_->HasMessages());
  }
}

using PreviewTest = HostFixture;

// A tool's draw previews in the coordinates of the context being edited; its shapes come back with its state.
TEST_F(PreviewTest, AToolsPreviewComesBackWithItsState) {
  // The tool passes a number to view.text on purpose, to check that it comes back as text.
  WritePlugin("pen", R"(
export function activate(context) {
  context.registerTool({ id: "pen", title: "Pen",
    draw(view) { view.polyline([[0, 0, 0], [1, 1, 0]], { color: { r: 0, g: 0.5, b: 1 }, stipple: "dotted" });
      view.text([1, 1, 0], 42); } });
}
)");
  LoadFolder();
  // The list of events is empty, and the report still carries what the tool's draw gives.
  const std::vector<plugincontract::PluginToolEvents> entries = {{"pen", "pen", {}}};
  const std::vector<plugincontract::PluginToolReport> reports = host_->RunToolEvents(document_, entries, Options());
  ASSERT_EQ(reports.size(), 1u);
  const std::vector<plugincontract::PluginToolShape>& shapes = reports[0].state.shapes;
  // Shapes keep the order of the calls in draw: first the polyline, then the text.
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].kind, plugincontract::ToolShapeKind::kPolyline);
  EXPECT_EQ(shapes[0].points[1], (cgmath::Point3<double>{1, 1, 0}));
  EXPECT_EQ(shapes[0].stipple, plugincontract::Stipple::kDotted);
  EXPECT_EQ(shapes[1].text, "42");
}

}  // namespace
}  // namespace plugins::testing
