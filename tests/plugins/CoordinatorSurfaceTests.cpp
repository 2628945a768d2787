// The plugins' surfaces as the interface meets them: the entries it draws each frame, its widget input and its
// open and close requests, and the panels and sections of the built-in plugins.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoordinatorFixture.h"

namespace plugins::testing {
namespace {

using extensions::SurfaceEntry;
using extensions::WidgetChange;
using plugincontract::PluginWidget;
using plugincontract::PluginWidgetList;

// A panel counting its draws and the changes each brings, and a dialog that shows an image it loaded.
constexpr std::string_view kPanels = R"(
let draws = 0;
let heard = [];
export function activate(context) {
  const image = context.createImage({ width: 1, height: 1, pixels: new Uint8Array([255, 0, 0, 255]) });
  context.addPanel({ id: "p", title: "Counter", draw(ui) {
    draws += 1;
    const name = ui.textField("Name", "n");
    const more = ui.button("More");
    if (name !== "n" || more) heard.push(`${name}${more ? "+" : ""}`);
    ui.text(`draw ${draws}`);
  } });
  context.addPanel({ id: "q", title: "Other", draw(ui) {
    if (ui.button("Poke")) heard.push("poke");
    ui.section("Pictures", (inner) => inner.tabs({ One: (tab) => tab.image(image, { width: 8 }) }));
  } });
  context.registerCommand({ id: "heard", title: "Heard", run: () => context.showMessage(heard.join(",")) });
}
)";

class CoordinatorSurfaceTest : public CoordinatorTest {
 protected:
  const SurfaceEntry* Entry(const application::PresentationState& state, std::string_view plugin,
                            std::string_view surface) {
    for (const SurfaceEntry& entry : state.plugin_surfaces) {
      if (entry.plugin_id == plugin && entry.surface_id == surface) return &entry;
    }
    return nullptr;
  }
  // The first widget, depth first, that the test accepts.
  static const PluginWidget* FindWidget(const PluginWidgetList& widgets,
                                        const std::function<bool(const PluginWidget&)>& wanted) {
    for (const PluginWidget& widget : widgets) {
      if (wanted(widget)) return &widget;
      if (const PluginWidget* inner = FindWidget(widget.children, wanted)) return inner;
    }
    return nullptr;
  }
  static const PluginWidget* Labelled(const SurfaceEntry* entry, std::string_view label) {
    if (entry == nullptr || !entry->widgets) return nullptr;
    return FindWidget(*entry->widgets, [&](const PluginWidget& widget) { return widget.label == label; });
  }
  static bool Shows(const SurfaceEntry* entry, std::string_view text) {
    return entry != nullptr && entry->widgets &&
           FindWidget(*entry->widgets, [&](const PluginWidget& widget) { return widget.text == text; }) != nullptr;
  }
  void Open(std::string_view plugin, std::string_view surface, bool open = true) {
    coordinator_->Apply(application::SetPluginSurfaceOpenAction{std::string(plugin), std::string(surface), open});
  }
  // Reports one change of the widget with the label, as the interface would from the surface's entry.
  void Change(std::string_view plugin, std::string_view surface, std::string_view label, extensions::WidgetValue value,
              uint64_t edit_group = 0) {
    const application::PresentationState state = Presentation();
    const SurfaceEntry* entry = Entry(state, plugin, surface);
    ASSERT_NE(entry, nullptr) << surface;
    const PluginWidget* widget = Labelled(entry, label);
    ASSERT_NE(widget, nullptr) << label;
    coordinator_->Apply(application::PluginUiInputAction{{entry->plugin_id, entry->surface_id, entry->generation},
                                                         {widget->key, std::move(value), edit_group}});
  }
  // What the plugin's "heard" command shows, run as the interface runs commands.
  std::string Heard(std::string_view plugin) {
    const uint64_t serial = Presentation().notification_serial;
    RunNextFrame(plugin, "heard");
    const application::PresentationState state = Presentation();
    EXPECT_EQ(state.notification_serial, serial + 1);
    return state.notification_text;
  }
};

TEST_F(CoordinatorSurfaceTest, TheInterfaceOpensDrawsAndEditsAPanelThroughItsEntries) {
  WritePlugin("panels", kPanels);
  coordinator_->Load();
  Frame();
  application::PresentationState state = Presentation();
  const SurfaceEntry* closed = Entry(state, "panels", "p");
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->title, "Counter");
  EXPECT_FALSE(closed->open);
  EXPECT_FALSE(closed->widgets);

  Open("panels", "p");
  Open("panels", "q");
  Frame();
  state = Presentation();
  const SurfaceEntry* counter = Entry(state, "panels", "p");
  ASSERT_TRUE(counter->widgets);
  EXPECT_EQ(counter->generation, StatusOf("panels").generation);
  EXPECT_TRUE(Shows(counter, "draw 1"));
  // The image inside a tab inside a section carries the plugin's picture.
  const PluginWidget* image = Labelled(Entry(state, "panels", "q"), "");
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->image);
  EXPECT_EQ(image->width, 8.0f);

  // An unchanged tree is handed out again without a copy; a new one replaces it.
  const auto first = counter->widgets;
  const auto steady = Entry(state, "panels", "q")->widgets;
  Frame();
  EXPECT_EQ(Entry(Presentation(), "panels", "q")->widgets, steady);
  EXPECT_NE(Entry(Presentation(), "panels", "p")->widgets, first) << "its text counts the draws";

  // Changes to p, q and p again in one frame: p gets both of its own in one draw, under the work limit.
  Change("panels", "p", "Name", std::string("typed"));
  Change("panels", "q", "Poke", true);
  Change("panels", "p", "More", true);
  limits_.clear();
  Frame();
  EXPECT_NE(std::ranges::find(limits_, 60'000), limits_.end());
  state = Presentation();
  EXPECT_TRUE(Shows(Entry(state, "panels", "p"), "typed")) << "the change shows at once";
  EXPECT_EQ(Heard("panels"), "typed+,poke");

  // A frame without input draws under the polling limit.
  limits_.clear();
  Frame();
  EXPECT_EQ(std::ranges::find(limits_, 60'000), limits_.end());

  // Closing drops the tree from the entry.
  Open("panels", "p", false);
  Frame();
  EXPECT_FALSE(Entry(Presentation(), "panels", "p")->widgets);
  EXPECT_FALSE(Entry(Presentation(), "panels", "p")->open);
}

TEST_F(CoordinatorSurfaceTest, InputForAnEarlierStartIsDroppedAndBadRequestsAreReported) {
  WritePlugin("panels", kPanels);
  coordinator_->Load();
  Open("panels", "p");
  Frame();
  const SurfaceEntry before = *Entry(Presentation(), "panels", "p");
  coordinator_->Apply(application::SetPluginEnabledAction{"panels", false});
  coordinator_->Apply(application::SetPluginEnabledAction{"panels", true});
  Frame();
  coordinator_->Apply(
      application::PluginUiInputAction{{"panels", "p", before.generation}, {"/Name", std::string("late"), 0}});
  Frame();
  EXPECT_EQ(Heard("panels"), "");
  EXPECT_TRUE(Entry(Presentation(), "panels", "p")->open) << "a panel stays open across starts";

  struct Refusal {
    std::string plugin;
    std::string surface;
    std::string message;
  };
  for (const Refusal& refusal :
       std::vector<Refusal>{{"ghost", "p", "No plugin 'ghost' is running"},
                            {"panels", "zz", "The plugin 'Plugin panels' has no panel or dialog 'zz'"}}) {
    const uint64_t errors = session_.GetErrorCount();
    Open(refusal.plugin, refusal.surface);
    Frame();
    EXPECT_EQ(session_.GetErrorCount(), errors + 1);
    EXPECT_EQ(LastError(), refusal.message);
  }
}

TEST_F(CoordinatorSurfaceTest, APropertiesSectionFollowsTheSelection) {
  WritePlugin("tagger", R"(
export function activate(context) {
  const model = quarvel.activeModel;
  context.addPropertiesSection({ id: "tag", title: "Tag", when: (group) => group.name !== "hidden",
    draw(ui, group) {
      const data = context.entityData.get(group);
      const label = ui.textField("Label", data.label);
      if (label !== data.label) context.entityData.set(group, { label });
    } });
  const make = (name) => {
    const group = model.activeEntities.addGroup();
    group.entities.addEdges([[0, 0, 0], [1, 0, 0]]);
    group.name = name;
    return group;
  };
  const pick = (...groups) => { model.selection.clear(); for (const g of groups) model.selection.add(g); };
  let a, b, c;
  context.registerCommand({ id: "make", title: "Make", run: () => model.operation("Make", () => {
    a = make("a"); b = make("b"); c = make("hidden");
    context.entityData.set(a, { label: "first" }); context.entityData.set(c, { label: "never" });
  }) });
  context.registerCommand({ id: "pickA", title: "A", run: () => pick(a) });
  context.registerCommand({ id: "pickB", title: "B", run: () => pick(b) });
  context.registerCommand({ id: "pickC", title: "C", run: () => pick(c) });
  context.registerCommand({ id: "pickAB", title: "AB", run: () => pick(a, b) });
  context.registerCommand({ id: "heard", title: "L", run: () => context.showMessage(context.entityData.get(a).label) });
}
)");
  coordinator_->Load();
  RunNextFrame("tagger", "make");
  const auto shown = [&] { return Entry(Presentation(), "tagger", "tag")->open; };
  EXPECT_FALSE(shown()) << "nothing selected";
  RunNextFrame("tagger", "pickA");
  ASSERT_TRUE(shown());
  const application::PresentationState state = Presentation();
  const SurfaceEntry* section = Entry(state, "tagger", "tag");
  ASSERT_TRUE(section->widgets);
  const std::string key = section->widgets->front().key;
  EXPECT_TRUE(key.starts_with("/@") && key.ends_with("/Label")) << key;
  EXPECT_TRUE(Shows(section, "first"));
  // Another group without the data, one the section's when refuses, and two at once: no section.
  for (const char* command : {"pickB", "pickC", "pickAB"}) {
    RunNextFrame("tagger", command);
    EXPECT_FALSE(shown()) << command;
    EXPECT_FALSE(Entry(Presentation(), "tagger", "tag")->widgets) << command;
  }
  RunNextFrame("tagger", "pickA");
  // The user typed into what a showed just as the selection moved on: the change still reaches a.
  coordinator_->Apply(application::RunPluginCommandAction{"tagger", "pickB"});
  coordinator_->Apply(application::PluginUiInputAction{{"tagger", "tag", StatusOf("tagger").generation},
                                                       {key, std::string("renamed"), 0}});
  Frame();
  EXPECT_FALSE(shown());
  EXPECT_EQ(Heard("tagger"), "renamed");
}

TEST_F(CoordinatorSurfaceTest, TheBuiltInPanelsAndSectionLoadAndWork) {
  coordinator_->Load();
  EXPECT_FALSE(StatusOf("shapes").error) << *StatusOf("shapes").error;

  // Shapes: the box dialog adds a selected box, whose section then shows its parameters.
  RunNextFrame("shapes", "box");
  const application::PresentationState adding = Presentation();
  const SurfaceEntry* dialog = Entry(adding, "shapes", "add");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->open);
  EXPECT_EQ(dialog->title, "Box");
  Change("shapes", "add", "Add", true);
  Frame();
  EXPECT_FALSE(Entry(Presentation(), "shapes", "add")->open);
  Frame();
  const application::PresentationState shapes = Presentation();
  const SurfaceEntry* section = Entry(shapes, "shapes", "shape");
  ASSERT_NE(section, nullptr);
  EXPECT_TRUE(section->open) << section->error;
  EXPECT_EQ(section->kind, SurfaceKind::kPropertiesSection);
  EXPECT_NE(Labelled(section, "Shape"), nullptr);
  EXPECT_EQ(section->error, "");

  EXPECT_FALSE(StatusOf("levels").error) << *StatusOf("levels").error;
  EXPECT_FALSE(StatusOf("cut-list").error) << *StatusOf("cut-list").error;

  // Levels: from an empty list to a ground floor and a first level.
  Open("levels", "levels");
  Frame();
  EXPECT_TRUE(Shows(Entry(Presentation(), "levels", "levels"), "No levels yet. Add the ground floor to start."));
  Change("levels", "levels", "Add Level", true);
  Frame();
  Change("levels", "levels", "Add Level", true);
  Frame();
  // A draw shows what the one before it changed.
  Frame();
  const application::PresentationState levels = Presentation();
  const PluginWidget* table = Labelled(Entry(levels, "levels", "levels"), "Levels");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->rows[0].cells[0], "Level 1");
  EXPECT_EQ(table->rows[1].cells[0], "Ground Floor");
  EXPECT_EQ(table->selection, std::vector<std::string>{"level-2"});

  // Cut List: an empty model has no parts, and the panel says so without an error.
  RunNextFrame("cut-list", "open");
  const application::PresentationState listing = Presentation();
  const SurfaceEntry* cut_list = Entry(listing, "cut-list", "cut-list");
  ASSERT_NE(cut_list, nullptr);
  EXPECT_TRUE(cut_list->open);
  EXPECT_EQ(cut_list->error, "");
  EXPECT_TRUE(cut_list->widgets);
}

TEST_F(CoordinatorSurfaceTest, ADrawErrorIsLoggedOnlyWhenItChanges) {
  WritePlugin("logger", R"(
const outcomes = ["x", "x", "x", "y", "", "x"];
let draws = 0;
export function activate(context) {
  context.showDialog({ id: "d", title: "Lines", draw(ui) {
    const outcome = outcomes[Math.min(draws++, outcomes.length - 1)];
    if (outcome !== "") throw outcome;
    ui.text("fine");
  } });
}
)");
  coordinator_->Load();
  // The library logs through its own default logger, to standard output.
  ::testing::internal::CaptureStdout();
  for (int frame = 0; frame < 8; ++frame) {
    // Past each failed draw's wait, so every frame draws again.
    now_ns_ += 2'000'000'000;
    Frame();
  }
  const std::string log = ::testing::internal::GetCapturedStdout();
  std::vector<std::string> warnings;
  const std::string_view prefix = "Plugin 'Plugin logger' could not draw 'Lines': ";
  for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
    warnings.push_back(log.substr(at + prefix.size(), 1));
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{"x", "y", "x"}));
  EXPECT_EQ(Entry(Presentation(), "logger", "d")->error.substr(0, 1), "x");
}

}  // namespace
}  // namespace plugins::testing
