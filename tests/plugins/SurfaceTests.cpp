// Plugin panels, dialogs and Properties sections through the host: declaring them, their draws with the user's
// changes, the refusals and limits, opening and closing, and what a stop or a restart leaves of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "plugins/host/PluginSurface.h"
#include "plugins/plugincontract/WidgetList.h"

namespace plugins::testing {
namespace {

using extensions::WidgetChange;

// Tests act through the host as the interface does: they pass in what the user changed, draw, and
// then read the surfaces from the plugin's status.
class SurfaceTest : public HostFixture {
 protected:
  // Draws every surface once, delivering `changes` to the surface `surface_id` of `plugin`.
  bool Draw(std::string_view plugin = "", std::string_view surface_id = "", std::vector<WidgetChange> changes = {},
            int64_t milliseconds = 60'000) {
    std::vector<SurfaceInput> inputs;
    if (!changes.empty()) {
      // The generation is read at the moment of the call, so the changes count as meant for the
      // plugin's present start. Tests of stale changes have to build their input themselves.
      inputs.push_back({std::string(plugin), std::string(surface_id), StatusOf(plugin).generation, std::move(changes)});
    }
    // With no changes the list of inputs is empty, and the draw is the routine one that runs
    // without the user doing anything.
    return host_->DrawSurfaces(document_, inputs, Options(milliseconds));
  }
  // Returns a copy, so it does not follow later draws and must be fetched again after each one. If
  // the surface is missing, the test is marked failed but goes on with an empty surface.
  PluginSurface SurfaceOf(std::string_view plugin, std::string_view id) {
    for (const PluginSurface& surface : StatusOf(plugin).surfaces) {
      if (surface.id == id) return surface;
    }
    ADD_FAILURE() << "no surface " << id;
    return {};
  }
  // The widgets' kinds, labels and texts, one line per widget, children indented.
  static std::string Describe(const plugincontract::PluginWidgetList& widgets, const std::string& indent = "") {
    std::string text;
    for (const plugincontract::PluginWidget& widget : widgets) {
      // Numbers and checked states are not in the text, so tests that care about them read the
      // widget itself. An empty label leaves two spaces, as in "/text  = count 0".
      text += indent + widget.key + " " + widget.label + (widget.text.empty() ? "" : " = " + widget.text) + "\n";
      text += Describe(widget.children, indent + "  ");
    }
    return text;
  }
  // "(none)" means that the surface has no accepted tree, which differs from an empty tree, whose
  // description is empty.
  std::string Shown(std::string_view plugin, std::string_view id) {
    const PluginSurface surface = SurfaceOf(plugin, id);
    return surface.widgets ? Describe(*surface.widgets) : "(none)";
  }
  // Moves the host's clock past the retry time of a failed draw.
  void WaitForRetry() { now_ns_ += 2'000'000'000; }
};

// A panel with a name field, a counter button and a checkbox, whose values live in the plugin.
constexpr std::string_view kNotes = R"(
let name = "first";
let count = 0;
let sure = false;
export function activate(context) {
  const panel = context.addPanel({ id: "notes", title: "Notes", width: 300, height: -5, draw(ui) {
    name = ui.textField("Name", name);
    if (ui.button("Add")) count += 1;
    ui.text(`count ${count}`);
    ui.section("More", (inner) => { sure = inner.checkbox("Sure", sure); inner.button("Add"); });
    ui.disabled(true, (off) => { sure = off.checkbox("Locked", sure); });
  } });
  context.registerCommand({ id: "show", title: "Show", run: () => panel.show() });
  context.registerCommand({ id: "hide", title: "Hide", run: () => panel.hide() });
  context.registerCommand({ id: "state", title: "State", run: () =>
    context.showMessage(`${name} ${count} ${sure} ${panel.isOpen}`) });
}
)";

TEST_F(SurfaceTest, APanelDrawsItsWidgetsAndTakesTheUsersChanges) {
  WritePlugin("notes", kNotes);
  LoadFolder();
  PluginSurface panel = SurfaceOf("notes", "notes");
  EXPECT_EQ(panel.title, "Notes");
  EXPECT_EQ(panel.kind, SurfaceKind::kPanel);
  // Declaring a panel doesn't open it; the plugin or the user has to.
  EXPECT_FALSE(panel.open);
  EXPECT_EQ(panel.preferred_width, 300.0f);
  EXPECT_EQ(panel.preferred_height, 0.0f) << "a negative size means no preference";

  // A closed panel is not drawn.
  EXPECT_FALSE(Draw());
  EXPECT_FALSE(SurfaceOf("notes", "notes").widgets);

  EXPECT_EQ(Run("notes", "show"), "");
  EXPECT_FALSE(Draw()) << "a draw without changes reports nothing";
  // A key is the path of keys from the root, so the two Add buttons stay apart as "/Add" and
  // "/More/Add".
  EXPECT_EQ(Shown("notes", "notes"),
            "/Name Name = first\n"
            "/Add Add\n"
            "/text  = count 0\n"
            "/More More\n"
            "  /More/Sure Sure\n"
            "  /More/Add Add\n"
            "/Locked Locked\n");
  // Held across the next draw so that the pointers can be compared, not merely the contents.
  const auto first = SurfaceOf("notes", "notes").widgets;

  // Unchanged JSON keeps the very same tree, so the interface's cache stays valid.
  Draw();
  EXPECT_EQ(SurfaceOf("notes", "notes").widgets, first);

  // Two changes of one key arrive as the later; a disabled widget ignores its change.
  EXPECT_TRUE(Draw("notes", "notes",
                   {{"/Name", std::string("typo"), 7},
                    {"/Name", std::string("second"), 7},
                    {"/Add", true, 0},
                    {"/More/Sure", true, 0},
                    {"/Locked", false, 0}}));
  // The first 40 characters end inside the word "count", so this checks the new name while leaving
  // the number to the message below.
  EXPECT_EQ(Shown("notes", "notes").substr(0, 40), "/Name Name = second\n/Add Add\n/text  = co");
  EXPECT_NE(SurfaceOf("notes", "notes").widgets, first);
  host_->TakeMessages();
  EXPECT_EQ(Run("notes", "state"), "");
  // The single click raised count to 1. The checkbox in the section set sure to true; had the
  // disabled one taken its change to false, the third word would be false, because it writes the
  // same variable afterwards.
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"second 1 true true"});

  // A change for another start of the plugin never arrives.
  std::vector<SurfaceInput> stale = {{"notes", "notes", StatusOf("notes").generation - 1, {{"/Add", true, 0}}}};
  // The input is built by hand to carry the generation before the present one. Without that check,
  // a click made just before a restart would press a button of the new start.
  EXPECT_FALSE(host_->DrawSurfaces(document_, stale, Options()));
  // The count is still 1, so the stale click on Add was dropped and not kept for a later draw.
  EXPECT_NE(Shown("notes", "notes").find("count 1"), std::string::npos);
}

// Each change arrives in the form the interface sends, and the draw function must get it back as
// the value a plugin author expects, so the table covers the conversions between the two.
TEST_F(SurfaceTest, WidgetChangesOfEveryKindReachThePluginAsItsValues) {
  // The plugin joins all returned values into one string. The table's onActivate runs during the
  // draw and before the join, so its text is already in seen and gets appended at the end.
  WritePlugin("kinds", R"(
let seen = "";
export function activate(context) {
  context.showDialog({ id: "all", title: "All", draw(ui) {
    const values = [
      ui.number("N", 1, { min: 0 }), ui.integer("I", 2), ui.slider("S", 0.5), ui.toggle("T", false),
      ui.radio("R", "a", ["a", "b"]), ui.dropdown("D", "a", ["a", "b", "c"]),
      JSON.stringify(ui.color("C", { r: 0, g: 0, b: 0 })), ui.tree("Tree", [{ id: "x" }, { id: "y" }], null),
      JSON.stringify(ui.table("Rows", ["A"], [{ id: "r1", cells: [1] }, { id: "r2", cells: [2] }], null,
        { onActivate: (id) => { seen += "activated " + id; } })),
      JSON.stringify(ui.canvas("Pic", 20, (canvas) => canvas.rect(0, 0, 5, 5, { id: "box" }))),
    ];
    seen = values.join("|") + (seen.startsWith("activated") ? " " + seen : "");
  } });
  context.registerCommand({ id: "seen", title: "Seen", run: () => context.showMessage(seen) });
}
)");
  LoadFolder();
  using extensions::CanvasEvent;
  using extensions::CanvasEventType;
  using extensions::TableSelection;
  // Choices travel as an index: 1 in the radio group picks "b", while 7 is outside the dropdown's
  // three options. The integer field gets 2.6 and must hand the plugin a whole number.
  ASSERT_TRUE(Draw("kinds", "all",
                   {{"/N", 4.5, 0},
                    {"/I", 2.6, 0},
                    {"/S", 0.25, 3},
                    {"/T", true, 0},
                    {"/R", 1.0, 0},
                    {"/D", 7.0, 0},
                    {"/C", plugincontract::PluginColor{1, 0.5, 0, 1}, 0},
                    {"/Tree", std::string("y"), 0},
                    {"/Rows", TableSelection{{"r2"}, "r2"}, 0},
                    {"/Pic", CanvasEvent{CanvasEventType::kDoubleClick, 2, 3, 0, 0, "box", 0}, 0}}));
  EXPECT_FALSE(SurfaceOf("kinds", "all").error) << *SurfaceOf("kinds", "all").error;
  host_->TakeMessages();
  EXPECT_EQ(Run("kinds", "seen"), "");
  // Reading from the left: 2.6 was rounded to 3, the radio index became its text, the dropdown
  // kept "a", and the table gave its selected row ids. The row came back as activated too, which
  // ran the callback.
  EXPECT_EQ(host_->TakeMessages(),
            std::vector<std::string>{
                "4.5|3|0.25|true|b|a|{\"r\":1,\"g\":0.5,\"b\":0,\"a\":1}|y|[\"r2\"]|"
                "{\"type\":\"doubleClick\",\"x\":2,\"y\":3,\"dx\":0,\"dy\":0,\"item\":\"box\",\"button\":0} "
                "activated r2"})
      << "a choice out of range keeps the value";
}

// Changes are matched to widgets by key, so two widgets with one key would get each other's
// clicks.
TEST_F(SurfaceTest, KeysStayApartWhateverTheLabelsHold) {
  WritePlugin("keys", R"(
export function activate(context) {
  context.showDialog({ id: "k", title: "K", draw(ui) {
    ui.button("Go"); ui.button("Go"); ui.button("a/b"); ui.button("50%#1");
    ui.row((row) => row.button("b")); ui.button("x", { id: "row" });
  } });
}
)");
  LoadFolder();
  Draw();
  // A repeated key gets "#2". Slash, percent and hash in a label are escaped as %2F, %25 and %23,
  // so the label "a/b" can't pass for a child b of a, nor "50%#1" for a numbered repeat. The
  // explicit id "row" shares the key space with the row's own key, and so becomes "row#2".
  EXPECT_EQ(Shown("keys", "k"), "/Go Go\n/Go#2 Go\n/a%2Fb a/b\n/50%25%231 50%#1\n/row row\n  /row/b b\n/row#2 x\n");
}

// The bad calls sit in a command and not in activate, so all the plugins load and each exception
// comes back as the result of running the command.
TEST_F(SurfaceTest, DeclaringARefusesBadDefinitionsWithTheirMessages) {
  struct Case {
    std::string code;
    std::string message;
  };
  // The two cases that declare 'p' twice go in both orders, because panels and sections share one
  // set of ids and whichever came first must be the one named in the message.
  const std::vector<Case> cases = {
      {"context.addPanel(null)", "TypeError: addPanel expects a definition object"},
      {"context.addPanel({ id: 'a b', title: 'T', draw() {} })",
       "TypeError: Panel and dialog ids must be letters, digits, dots, dashes or underscores"},
      {"context.showDialog({ id: 'a', title: '', draw() {} })",
       "TypeError: Panel and dialog titles must be non-empty strings"},
      {"context.addPropertiesSection({ id: 'a', title: 'T' })",
       "TypeError: addPropertiesSection needs a draw function"},
      {"context.showDialog({ id: 'a', title: 'T', draw() {}, onClose: 1 })", "TypeError: onClose must be a function"},
      {"context.addPanel({ id: 'a', title: 'T', draw() {}, when() {} })",
       "TypeError: Only Properties sections take a when function"},
      {"context.addPanel({ id: 'a', title: 'T', draw() {}, width: Infinity })", "RangeError: Widths must be finite"},
      {"context.addPanel({ id: 'p', title: 'T', draw() {} }); "
       "context.addPropertiesSection({ id: 'p', title: 'T', draw() {} })",
       "TypeError: 'p' is already a panel; panels, dialogs and Properties sections need ids of their own"},
      {"context.addPropertiesSection({ id: 'p', title: 'T', draw() {} }); "
       "context.addPanel({ id: 'p', title: 'T', draw() {} })",
       "TypeError: 'p' is already a Properties section; panels, dialogs and Properties sections need ids of their "
       "own"},
      {"for (let i = 0; i < 200; ++i) context.addPanel({ id: 'p' + i, title: 'T', draw() {} }); "
       "context.addPanel({ id: 'p7', title: 'Again', draw() {} }); context.addPanel({ id: 'last', title: 'T', "
       "draw() {} })",
       "RangeError: A plugin may add at most 200 panels and dialogs"},
      {"context.confirm('?', { onConfirm: 3 })", "TypeError: onConfirm and onCancel must be functions"},
      {"context.alert('?', { title: 4 })", "TypeError: Titles must be strings"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The index in the id ties a plugin to its case in the loop below. One plugin per case keeps
    // the surfaces declared by one from counting towards another.
    const std::string id = "refused" + std::to_string(i);
    WritePlugin(id, "export function activate(context) { context.registerCommand({ id: 'c', title: 'C', run() { " +
                        cases[i].code + " } }); }");
  }
  LoadFolder();
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string id = "refused" + std::to_string(i);
    // Only the first line is compared, since the text after it is the script's stack.
    EXPECT_EQ(FirstLine(Run(id, "c")), cases[i].message) << cases[i].code;
  }
  // The limit counts surfaces, and re-adding one at the limit changed it in place.
  const PluginStatus limited = StatusOf("refused9");
  ASSERT_EQ(limited.surfaces.size(), kMaxPluginSurfaces);
  // Panels p0 to p199 fill the limit. Adding p7 again then succeeds and replaces its title at
  // index 7, and the new id 'last' is the one refused.
  EXPECT_EQ(limited.surfaces[7].title, "Again");
}

// A draw function can throw, return the wrong thing or build a tree that the host won't accept;
// all three must end as an error on the surface and not as a failure of the plugin.
TEST_F(SurfaceTest, DrawResultsAreCheckedAtTheirBounds) {
  // Builds the given number of sections inside one another with a text in the innermost. Passing
  // kMaxWidgetDepth and one more tests both sides of the limit.
  const auto nest = [](int levels) {
    return "const nest = (ui, n) => (n === 0 ? ui.text('deep') : ui.section('S', (inner) => nest(inner, n - 1))); "
           "nest(ui, " +
           std::to_string(levels) + ");";
  };
  struct Case {
    std::string draw;
    std::string error;  // empty: accepted
  };
  // The messages speak of the widget at fault in the author's terms, except for the depth limit,
  // whose "Malformed widgets" shows that the finished tree was refused after the draw itself
  // succeeded.
  const std::vector<Case> cases = {
      {"throw new Error('no luck');", "Error: no luck"},
      {"return Promise.resolve();",
       "TypeError: Drawing must be synchronous: don't use async functions or await in draw"},
      {"ui.text('x', { tone: 'loud' });", "RangeError: Text tones are normal, muted, success, warning, error"},
      {"ui.slider('S', 1, { min: 1, max: 1 });", "RangeError: A slider's min must be less than its max"},
      {"ui.button('B', 5);", "TypeError: Widget options must be objects"},
      {"ui.table('T', [], [], null);", "TypeError: A table needs an array of columns"},
      {"ui.canvas('C', 10, (c) => c.line([[0, 0]]));", "TypeError: A canvas line needs two or more [x, y] points"},
      {"ui.list('L', [1, 1], () => {}, { key: (item) => item });",
       "TypeError: A list's items need different keys; '1' repeats"},
      {"ui.image({});", "TypeError: ui.image shows an image from context.loadImage or context.createImage"},
      {nest(plugincontract::kMaxWidgetDepth), ""},
      {nest(plugincontract::kMaxWidgetDepth + 1),
       "Malformed widgets: Malformed widget: widgets may nest at most 64 deep"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    WritePlugin("drawn" + std::to_string(i),
                "export function activate(context) { context.showDialog({ id: 'd', title: 'D', draw(ui) { " +
                    cases[i].draw + " } }); }");
  }
  LoadFolder();
  // showDialog opens the dialogs at once, so a single call draws one for each case. Each has its
  // own plugin, so a failure can't hide the result of the next.
  EXPECT_FALSE(Draw()) << "failed draws without changes leave the plugins running";
  for (size_t i = 0; i < cases.size(); ++i) {
    const PluginSurface surface = SurfaceOf("drawn" + std::to_string(i), "d");
    EXPECT_EQ(FirstLine(surface.error.value_or("")), cases[i].error) << cases[i].draw.substr(0, 200);
    // This was the first draw, so a refused one has no earlier tree to fall back on and the
    // widgets must be absent.
    EXPECT_EQ(surface.widgets != nullptr, cases[i].error.empty()) << cases[i].draw.substr(0, 200);
  }
}

// Building 8 MiB of widgets takes about a second under the sanitizers, longer than a draw without changes may run, so
// these are drawn with a change and the caller's time limit.
TEST_F(SurfaceTest, AWidgetTreeOfEightMebibytesIsTheLargestDrawn) {
  // The JSON around a text widget's content.
  const size_t frame = std::string(R"([{"kind":"text","key":"/text","label":"","text":"","tone":"normal"}])").size();
  // The content is all "x", which JSON writes as one byte each. Adding the frame gives exactly
  // kMaxWidgetJsonBytes for "fits" and one byte more for "over".
  const std::pair<std::string, size_t> plugins[] = {{"fits", kMaxWidgetJsonBytes - frame},
                                                    {"over", kMaxWidgetJsonBytes - frame + 1}};
  for (const auto& [id, length] : plugins) {
    WritePlugin(id,
                "export function activate(context) { context.showDialog({ id: 'd', title: 'D', draw(ui) { "
                "ui.text('x'.repeat(" +
                    std::to_string(length) + ")); } }); }");
  }
  LoadFolder();
  std::vector<SurfaceInput> inputs;
  // The change itself has no effect on a text widget. It is there so that the draw counts as one
  // caused by the user.
  for (const auto& [id, length] : plugins) inputs.push_back({id, "d", StatusOf(id).generation, {{"/text", "x"}}});
  EXPECT_TRUE(host_->DrawSurfaces(document_, inputs, Options()));
  EXPECT_EQ(SurfaceOf("fits", "d").error, std::nullopt);
  EXPECT_NE(SurfaceOf("fits", "d").widgets, nullptr);
  // Both plugins were drawn in the same call, so one being refused does not keep the other from
  // being accepted.
  EXPECT_EQ(FirstLine(SurfaceOf("over", "d").error.value_or("")), "The panel's widgets take more than 8 MiB");
  EXPECT_EQ(SurfaceOf("over", "d").widgets, nullptr);
}

// The plugin counts its own draws and shows the number, so the text and error tell exactly how
// often the host has called it.
TEST_F(SurfaceTest, AFailedDrawKeepsTheLastTreeAndIsRetriedASecondLater) {
  WritePlugin("flaky", R"(
let draws = 0;
export function activate(context) {
  context.showDialog({ id: "d", title: "D", draw(ui) {
    draws += 1;
    ui.text(`draw ${draws}`);
    if (draws === 2 || draws === 3) throw new Error(`failed ${draws}`);
  } });
}
)");
  LoadFolder();
  Draw();
  EXPECT_EQ(Shown("flaky", "d"), "/text  = draw 1\n");
  // The second draw adds its text and then throws. The half-built tree must be dropped, which is
  // why "draw 1" is still shown.
  Draw();
  EXPECT_EQ(FirstLine(SurfaceOf("flaky", "d").error.value_or("")), "Error: failed 2");
  EXPECT_EQ(Shown("flaky", "d"), "/text  = draw 1\n") << "the last accepted tree stays";
  Draw();
  // Had the host drawn again, the plugin would have thrown "failed 3".
  EXPECT_EQ(FirstLine(SurfaceOf("flaky", "d").error.value_or("")), "Error: failed 2")
      << "not drawn again within the second";
  // A change from the user is drawn at once, whatever the wait.
  Draw("flaky", "d", {{"/x", true, 0}});
  // The key "/x" belongs to no widget, and the change still causes a draw, which is the third.
  EXPECT_EQ(FirstLine(SurfaceOf("flaky", "d").error.value_or("")), "Error: failed 3");
  WaitForRetry();
  Draw();
  EXPECT_FALSE(SurfaceOf("flaky", "d").error);
  // The number 4 also proves that no draw ran unseen while the host was waiting.
  EXPECT_EQ(Shown("flaky", "d"), "/text  = draw 4\n");
}

// An endless draw has to be cut off from outside, which costs the plugin its state. Drawing it
// again at once would only hang and restart it over and over, so the surface is held back until
// someone reopens it.
TEST_F(SurfaceTest, ADrawStoppedAtItsLimitRestartsThePluginAndStaysStoppedUntilReopened) {
  // hang is true again after each restart, so a plain draw would run into the loop each time. The
  // button is read before the loop, and so a click can still get past it.
  WritePlugin("slow", R"(
let hang = true;
export function activate(context) {
  context.addPanel({ id: "p", title: "P", draw(ui) {
    if (ui.button("Fix")) hang = false;
    if (hang) for (;;) {}
    ui.text("fine");
  } }).show();
}
)");
  LoadFolder();
  const uint64_t generation = StatusOf("slow").generation;
  EXPECT_FALSE(Draw("", "", {}, 50));
  // The restart runs activate again, which declares and shows the panel anew, so the surface can
  // be looked up right afterwards.
  EXPECT_EQ(StatusOf("slow").generation, generation + 1);
  const std::string error = SurfaceOf("slow", "p").error.value_or("");
  EXPECT_NE(error.find("The plugin was restarted, so its earlier state is gone"), std::string::npos) << error;
  Draw("", "", {}, 50);
  // The message now differs from the one that told of the restart. It comes from the host without
  // calling the plugin, so the stop was remembered across the new start.
  EXPECT_EQ(SurfaceOf("slow", "p").error,
            "Stopped: it took longer than 1 s to draw. Close and reopen it to try again.");
  // A change is drawn at once even so, and the surface stays stopped.
  EXPECT_TRUE(Draw("slow", "p", {{"/Fix", true, 0}}, 50));
  // The click cleared hang within this very draw, so the function reached its end.
  EXPECT_EQ(Shown("slow", "p"), "/Fix Fix\n/text  = fine\n");
  Draw("", "", {}, 50);
  // The plugin would draw fine by now, but one good draw after a change doesn't lift the stop.
  EXPECT_EQ(SurfaceOf("slow", "p").error,
            "Stopped: it took longer than 1 s to draw. Close and reopen it to try again.");
  // Reopening, even an open surface, clears the stop.
  ASSERT_TRUE(host_->SetSurfaceOpen(document_, "slow", "p", true, Options()));
  Draw("", "", {}, 50);
  // The loop was switched off by the earlier click and the plugin has not restarted since, so the
  // plain draw succeeds once it is allowed.
  EXPECT_FALSE(SurfaceOf("slow", "p").error);
}

// Which panels are open is kept by the host and saved, while the surfaces and their trees belong
// to one start of the plugin and go with it.
TEST_F(SurfaceTest, PanelsStayOpenAcrossStartsAndSurfacesGoWhenThePluginStops) {
  WritePlugin("notes", kNotes);
  LoadFolder();
  EXPECT_EQ(Run("notes", "show"), "");
  // The entry joins the plugin's id and the panel's id with a slash. It is in the file as soon as
  // the command returns, so a crash later on would not lose it.
  EXPECT_NE(Get(extensions_file()).find("\"notes/notes\""), std::string::npos);
  // Gives the panel a tree, so that its absence after the next start means it was dropped and not
  // that it never existed.
  Draw();

  ASSERT_TRUE(host_->SetEnabled(document_, "notes", false, Options()));
  EXPECT_TRUE(StatusOf("notes").surfaces.empty());
  ASSERT_TRUE(host_->SetEnabled(document_, "notes", true, Options()));
  // activate only declares the panel and does not show it, so being open comes from what the host
  // remembered.
  EXPECT_TRUE(SurfaceOf("notes", "notes").open);
  EXPECT_FALSE(SurfaceOf("notes", "notes").widgets) << "a new start draws anew";

  // A new host on the same folders stands for starting the application again; what it knows of
  // open panels can come from the file alone.
  MakeHost();
  LoadFolder();
  EXPECT_TRUE(SurfaceOf("notes", "notes").open);
  EXPECT_EQ(Run("notes", "hide"), "");
  // Hiding takes the entry out of the file, so the next host finds the panel closed.
  EXPECT_EQ(Get(extensions_file()).find("\"notes/notes\""), std::string::npos);
  MakeHost();
  LoadFolder();
  EXPECT_FALSE(SurfaceOf("notes", "notes").open);
}

// onClose tells the plugin about something the user did. If it also ran when the plugin closed its
// own dialog, answering OK would report a cancel as well.
TEST_F(SurfaceTest, TheUserClosingADialogRunsOnCloseButThePluginClosingItDoesNot) {
  WritePlugin("asker", R"(
export function activate(context) {
  const ask = () => context.confirm("Sure?", { onConfirm: () => context.showMessage("yes"),
    onCancel: () => context.showMessage("no") });
  context.registerCommand({ id: "ask", title: "Ask", run: ask });
  context.registerCommand({ id: "tell", title: "Tell", run: () => context.alert("Done") });
}
)");
  LoadFolder();
  EXPECT_EQ(Run("asker", "ask"), "");
  // The helpers confirm and alert build ordinary dialogs under fixed ids of their own, so these
  // can be drawn, clicked and closed like any other surface.
  PluginSurface dialog = SurfaceOf("asker", "quarvel.confirm");
  EXPECT_TRUE(dialog.open);
  EXPECT_TRUE(dialog.modal);
  // No title was given, so the plugin's name is used, which tells the user who is asking.
  EXPECT_EQ(dialog.title, "Plugin asker");
  Draw();
  // The cancel button has the id "cancel" as its key, while OK is keyed by its label. The changes
  // below depend on these exact keys.
  EXPECT_EQ(Shown("asker", "quarvel.confirm"),
            "/text  = Sure?\n/spacing \n/row row\n  /row/OK OK\n  /row/cancel Cancel\n");
  host_->TakeMessages();

  // The window's close button cancels, once.
  ASSERT_TRUE(host_->SetSurfaceOpen(document_, "asker", "quarvel.confirm", false, Options()));
  // Closing a dialog that is already closed succeeds and does nothing; the single "no" below shows
  // that onCancel did not run twice.
  ASSERT_TRUE(host_->SetSurfaceOpen(document_, "asker", "quarvel.confirm", false, Options()));
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"no"});

  // The plugin's own button closes it without onClose.
  EXPECT_EQ(Run("asker", "ask"), "");
  Draw("asker", "quarvel.confirm", {{"/row/OK", true, 0}});
  EXPECT_FALSE(SurfaceOf("asker", "quarvel.confirm").open);
  // With onClose run as well, the list would hold "no" beside "yes".
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"yes"});

  EXPECT_EQ(Run("asker", "tell"), "");
  Draw("asker", "quarvel.alert", {{"/OK", true, 0}});
  EXPECT_FALSE(SurfaceOf("asker", "quarvel.alert").open);
  // An alert has no callback, so closing it must leave no message.
  EXPECT_TRUE(host_->TakeMessages().empty());

  struct Refusal {
    std::string plugin;
    std::string surface;
    std::string message;
  };
  // An unknown plugin can be named only by the id that was asked for, while a running one is named
  // by its title.
  for (const Refusal& refusal : std::vector<Refusal>{
           {"ghost", "x", "No plugin 'ghost' is running"},
           {"asker", "nothing", "The plugin 'Plugin asker' has no panel or dialog 'nothing'"},
       }) {
    const scripting::RunResult result =
        host_->SetSurfaceOpen(document_, refusal.plugin, refusal.surface, true, Options());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, refusal.message);
  }
}

TEST_F(SurfaceTest, AFormKeepsARefusedEntryAsADraftAndAListAddsAndRemovesItems) {
  // Width has a rule of at most 10, and the check also reports on "other", which is no field of
  // the form. Dialog "g" has a validate that tries to change the document, which a check must not
  // do.
  WritePlugin("former", R"(
let values = { width: 2, name: "box" };
let items = ["a", "b"];
export function activate(context) {
  context.showDialog({ id: "f", title: "F", draw(ui) {
    values = ui.form(values, { width: { type: "number", label: "Width" }, name: { type: "text" } }, {
      validate: (next) => (next.width > 10 ? { width: "At most 10", other: "Check the rest" } : null) });
    items = ui.list("Items", items, (item, text) => item.textField("Text", text), {
      add: () => "new", remove: true });
  } });
  context.showDialog({ id: "g", title: "G", draw(ui) {
    ui.form({ a: 1 }, { a: { type: "integer" } }, { validate: () => { context.documentData.set(1); } });
  } });
  context.registerCommand({ id: "state", title: "State", run: () =>
    context.showMessage(`${JSON.stringify(values)} ${JSON.stringify(items)}`) });
}
)");
  LoadFolder();
  Draw();
  // Item keys count from 0 and the headings shown to the user from 1. The width is a number, and
  // so its value is not part of this text.
  EXPECT_EQ(Shown("former", "f"),
            "/width Width\n/name name = box\n/Items Items\n"
            "  /Items/0/item 1\n  /Items/0/Text Text = a\n  /Items/0/remove Remove\n"
            "  /Items/1/item 2\n  /Items/1/Text Text = b\n  /Items/1/remove Remove\n"
            "  /Items/add Add\n");
  // Asks the plugin for its own values, which may differ from what the form shows. Old messages
  // are emptied first, so the one at index 0 is the answer.
  const auto state = [&] {
    host_->TakeMessages();
    EXPECT_EQ(Run("former", "state"), "");
    return host_->TakeMessages().at(0);
  };

  // A refused entry stays on show with its message, and the plugin keeps its values.
  Draw("former", "f", {{"/width", 12.0, 0}, {"/Items/0/remove", true, 0}, {"/Items/add", true, 0}});
  // Copies the list, so the later draws can't change what is checked here.
  const plugincontract::PluginWidgetList refused = *SurfaceOf("former", "f").widgets;
  EXPECT_EQ(refused[0].number, 12.0);
  EXPECT_EQ(refused[0].error, "At most 10");
  // The message for "other" matches no field, so it is shown as a text widget of its own after the
  // two fields.
  EXPECT_EQ(refused[2].text, "Check the rest");
  // Width is still 2 although the form shows 12. The list took both of its changes in the same
  // draw: "a" was removed and "new" was added at the end.
  EXPECT_EQ(state(), R"({"width":2,"name":"box"} ["b","new"])");
  Draw();
  // The plugin passes its old width of 2 into this draw, so the 12 can only come from the draft
  // that was kept between draws.
  EXPECT_EQ(SurfaceOf("former", "f").widgets->front().number, 12.0) << "the draft is drawn again";
  EXPECT_EQ(SurfaceOf("former", "f").widgets->front().error, "At most 10");

  // An accepted entry ends the draft.
  Draw("former", "f", {{"/width", 4.0, 0}});
  // 4 is within the limit, so the message is gone and the next line shows the value reaching the
  // plugin.
  EXPECT_EQ(SurfaceOf("former", "f").widgets->front().error, "");
  EXPECT_EQ(state(), R"({"width":4,"name":"box"} ["b","new"])");

  // validate only reads.
  Draw("former", "g", {{"/a", 3.0, 0}});
  // The write was stopped with an exception that ended the draw, so it is found as the surface's
  // error.
  EXPECT_EQ(FirstLine(SurfaceOf("former", "g").error.value_or("")),
            "ModelError: A form's validate only checks the values; change the model, the selection or the tool with "
            "the values the form returns");
}

// Two panels whose slider each makes a model edit, and a command that edits the model on its own.
constexpr std::string_view kDials = R"(
export function activate(context) {
  const model = quarvel.activeModel;
  const dial = (id) => {
    let size = 1;
    const panel = context.addPanel({ id, title: id, draw(ui) {
      const next = ui.slider("Size", size, { min: 0, max: 1000 });
      if (next === size) return;
      size = next;
      model.operation(`Resize ${id}`, () => model.activeEntities.addEdges([[0, 0, 0], [size, 0, 0]]));
    } });
    panel.show();
  };
  dial("a");
  dial("b");
  context.registerCommand({ id: "edit", title: "Edit", run: () =>
    model.operation("Edit", () => model.activeEntities.addEdges([[0, 0, 0], [0, 1, 0]])) });
}
)";

// Dragging a slider makes an edit with each draw, and undoing them one by one would be tiresome.
// Changes carry a group number for the gesture, and edits of the same gesture are merged into one
// step as long as nothing else came between.
TEST_F(SurfaceTest, TheEditsOfOneGestureAreOneUndoStep) {
  WritePlugin("dials", kDials);
  LoadFolder();
  ASSERT_EQ(StatusOf("dials").error, std::nullopt);
  Draw();
  // One draw: the panel and the edit groups of its changes; panel "edit" runs the command instead.
  struct Step {
    std::string panel;
    // One entry per change, in order; 0 marks a change that belongs to no gesture.
    std::vector<uint64_t> groups;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    uint64_t new_undo_steps;
  };
  // Group numbers are not used again in a later case, or its first edit could join the last step
  // of the case before. The table shows that 0 never merges, that the number counts per panel,
  // that another edit in between ends the merging, and that a draw mixing groups 10 and 11 is not
  // joined by the next draw of 11.
  const std::vector<Case> cases = {
      {"two draws of one drag", {{"a", {1}}, {"a", {1}}}, 1},
      {"a whole drag", {{"a", {2}}, {"a", {2, 2}}, {"a", {2}}, {"a", {2}}}, 1},
      {"two drags", {{"a", {3}}, {"a", {4}}}, 2},
      {"changes outside a drag", {{"a", {0}}, {"a", {0}}}, 2},
      {"a change outside the drag in between", {{"a", {5}}, {"a", {0}}, {"a", {5}}}, 3},
      {"another panel in between", {{"a", {6}}, {"b", {7}}, {"a", {6}}}, 3},
      {"the same group number in another panel", {{"a", {8}}, {"b", {8}}}, 2},
      {"another edit of the model in between", {{"a", {9}}, {"edit", {}}, {"a", {9}}}, 3},
      {"changes of two drags in one draw", {{"a", {10, 11}}, {"a", {11}}}, 2},
  };
  // Grows across all cases and starts at the sliders' own first value. The plugin makes no edit
  // when the value is unchanged, so a repeated number would lose a step. It must stay below the
  // slider's maximum of 1000.
  double value = 1;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint64_t before = document_.GetModel().GetUndoCount();
    for (const Step& step : test.steps) {
      if (step.panel == "edit") {
        EXPECT_EQ(Run("dials", "edit"), "");
        continue;
      }
      std::vector<WidgetChange> changes;
      // Two groups in one step give two changes for the same key, of which the later value counts,
      // so one draw makes at most one edit.
      for (const uint64_t group : step.groups) changes.push_back({"/Size", value += 1, group});
      EXPECT_TRUE(Draw("dials", step.panel, std::move(changes)));
      EXPECT_EQ(SurfaceOf("dials", step.panel).error, std::nullopt);
    }
    // The difference is compared because the undo steps of the earlier cases are still in the
    // model.
    EXPECT_EQ(document_.GetModel().GetUndoCount() - before, test.new_undo_steps);
  }

  // Undoing the merged step takes back every edit of its drag.
  const uint64_t before = document_.GetModel().GetUndoCount();
  Draw("dials", "a", {{"/Size", 500.0, 20}});
  Draw("dials", "a", {{"/Size", 600.0, 20}});
  // Both edits must have become one step before it is undone; otherwise Undo would take back just
  // the second and the checks below would mean nothing.
  ASSERT_EQ(document_.GetModel().GetUndoCount(), before + 1);
  EXPECT_EQ(document_.GetModel().GetUndoName(), "Resize a");
  ASSERT_TRUE(document_.GetMutableModel().Undo());
  // Undoing once returns to the count from before the drag, so the edits to 500 and to 600 went
  // together.
  EXPECT_EQ(document_.GetModel().GetUndoCount(), before);
  // The drag goes on after the undo: its entry is gone, so the next draw is a step of its own.
  Draw("dials", "a", {{"/Size", 700.0, 20}});
  // Still group 20, yet one new step: there was nothing left to merge into, and the edit must not
  // be added to the older step that is now on top.
  EXPECT_EQ(document_.GetModel().GetUndoCount(), before + 1);
}

}  // namespace
}  // namespace plugins::testing
