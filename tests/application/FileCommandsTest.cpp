/*
 * Checks the registered file, edit and view commands from two sides: how each describes itself for
 * a given presentation, and which action it appends when run. The fixture registers the commands
 * into a new registry for each test, and the tests look them up by id. A presentation is built
 * mostly from a chosen set of gate flags, to test what enables a command, or from an editable one
 * with a few fields changed, to test titles and checked states. Actions with fields are compared
 * as text made of the variant's index and those fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "CommandPresentations.h"
#include "application/commands/FileCommands.h"
#include "application/presentation/PresentationState.h"

namespace application {
namespace {

using Flag = bool PresentationState::*;
using P = PresentationState;

// Every flag that enables one of the file, edit and view commands.
const Flag kGateFlags[] = {
    &P::session_idle,
    &P::document_available,
    &P::editable,
    &P::import_enabled,
    &P::export_enabled,
    &P::model_settings_enabled,
    &P::can_undo,
    &P::can_redo,
    &P::has_selection,
    &P::has_selection_bounds,
    &P::has_plugin_selection,
    &P::can_copy,
    &P::can_cut,
    &P::can_paste,
    &P::can_make_group,
    &P::can_explode,
    &P::can_make_unique,
    &P::can_make_faces,
    &P::can_intersect,
    &P::can_make_component,
    &P::show_section_cuts,
};

// The gate flags listed set and every other one clear; two scenes, not playing.
PresentationState WithFlags(const std::vector<Flag>& set) {
  PresentationState presentation;
  // Flags are cleared first because a new presentation may start with some of them set. Fields
  // outside kGateFlags, such as scenes_playing, keep their defaults.
  for (Flag flag : kGateFlags) presentation.*flag = false;
  for (Flag flag : set) presentation.*flag = true;
  // Playing scenes needs at least two, so with two present the flags decide.
  presentation.scene_names = {"Scene 1", "Scene 2"};
  return presentation;
}

// The counterpart of WithFlags: when a command turns off with a single flag clear, it must depend
// on that flag.
PresentationState WithAllFlagsBut(Flag cleared) {
  PresentationState presentation = WithFlags({std::begin(kGateFlags), std::end(kGateFlags)});
  presentation.*cleared = false;
  return presentation;
}

// Fields of the records the commands append, after the record's kind.
std::string ActionText(const Action& action) {
  // The index tells apart records with the same fields, such as UnhideAction and
  // IntersectFacesAction with equal scope. A RevealHiddenAction showing hidden geometry and guides
  // but not objects gives its index followed by 101.
  auto b = [](bool value) { return value ? "1" : "0"; };
  std::string fields = std::visit(
      [&](const auto& record) -> std::string {
        using Record = std::decay_t<decltype(record)>;
        // The branch is chosen at compile time for each record type. A plain if would not compile,
        // because a field such as save_as exists only in some of the types.
        if constexpr (std::is_same_v<Record, RequestSaveAction>) {
          return b(record.save_as);
        } else if constexpr (std::is_same_v<Record, UnhideAction> || std::is_same_v<Record, IntersectFacesAction>) {
          return std::to_string(record.scope);
        } else if constexpr (std::is_same_v<Record, SetStandardViewAction>) {
          return std::to_string(record.view);
        } else if constexpr (std::is_same_v<Record, SetProjectionAction>) {
          return b(record.perspective);
        } else if constexpr (std::is_same_v<Record, SetFaceStyleAction>) {
          return std::to_string(record.style);
        } else if constexpr (std::is_same_v<Record, RevealHiddenAction>) {
          return std::string(b(record.hidden_geometry)) + b(record.hidden_objects) + b(record.guides);
        } else if constexpr (std::is_same_v<Record, ShowAxesAction>) {
          return b(record.show);
        } else if constexpr (std::is_same_v<Record, ShowSectionDisplayAction>) {
          return std::string(b(record.section_planes)) + b(record.section_cuts) + b(record.section_fill);
        } else if constexpr (std::is_same_v<Record, SetSunAction>) {
          // std::to_string writes six decimals, so shadows off with an azimuth of 100 gives "0
          // 100.000000".
          return std::string(b(record.sun.shadows)) + " " + std::to_string(record.sun.azimuth);
        } else if constexpr (std::is_empty_v<Record>) {
          // A record without fields is told by its index alone.
          return "";
        } else {
          // Records that reach this branch compare equal whenever their kinds match. A command
          // that appends another kind with fields needs a branch above for those fields to be
          // compared.
          return "(fields not shown)";
        }
      },
      action);
  return "#" + std::to_string(action.index()) + " " + fields;
}

class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() { RegisterFileCommands(registry_); }

  // An unknown id fails the expectation and yields a default state, so the test goes on without
  // following a null pointer.
  CommandState State(std::string_view id, const PresentationState& presentation) const {
    const Command* command = registry_.Find(id);
    EXPECT_NE(command, nullptr) << id;
    return command == nullptr ? CommandState{} : command->describe(presentation);
  }

  bool Enabled(std::string_view id, const PresentationState& presentation) const {
    return State(id, presentation).enabled;
  }

  CommandRegistry registry_;
};

// The number 54 is the 52 commands in the table of the next test plus edit.delete and
// view.scenes.stop, which are tested apart. Adding a command changes it.
TEST_F(FileCommandsTest, RegisteringTwiceKeepsOneCopyOfEachInTheFirstOrder) {
  std::vector<std::string> first;
  for (const Command& command : registry_.Commands()) first.push_back(command.id);
  ASSERT_EQ(first.size(), 54u);

  RegisterFileCommands(registry_);
  std::vector<std::string> second;
  for (const Command& command : registry_.Commands()) second.push_back(command.id);
  EXPECT_EQ(second, first);
}

// Two directions tie a command to its flags: the named ones alone must enable it, and clearing one
// of them while the other gate flags are set must disable it. For view.section_fill, editable and
// show_section_cuts together enable it, and either one missing turns it off. file.exit has no
// needs, so it must be enabled with all gate flags clear.
TEST_F(FileCommandsTest, EachCommandNeedsExactlyItsFlags) {
  struct Case {
    std::string id;
    std::vector<Flag> needs;
  };
  const std::vector<Flag> editable = {&P::editable};
  // edit.delete is not listed because one of two flags is enough for it, so clearing one would not
  // disable it. view.scenes.stop depends on scenes_playing, which is no gate flag.
  const Case cases[] = {
      {"file.new", {&P::session_idle}},
      {"file.open", {&P::session_idle}},
      {"file.import", {&P::import_enabled}},
      {"file.save", {&P::document_available}},
      {"file.save_as", {&P::document_available}},
      {"file.export_gltf", {&P::export_enabled}},
      {"file.exit", {}},
      {"edit.undo", {&P::can_undo}},
      {"edit.redo", {&P::can_redo}},
      {"edit.cut", {&P::can_cut}},
      {"edit.copy", {&P::can_copy}},
      {"edit.paste", {&P::can_paste}},
      {"edit.paste_in_place", {&P::can_paste}},
      {"edit.select_all", editable},
      {"edit.invert_selection", editable},
      {"edit.hide", {&P::has_selection}},
      {"edit.unhide.selected", {&P::editable, &P::has_selection}},
      {"edit.unhide.last", editable},
      {"edit.unhide.all", editable},
      {"edit.explode", {&P::can_explode}},
      {"edit.make_unique", {&P::can_make_unique}},
      {"edit.make_group", {&P::can_make_group}},
      {"edit.make_component", {&P::can_make_component}},
      {"edit.make_faces", {&P::can_make_faces}},
      {"edit.intersect.model", {&P::can_intersect}},
      {"edit.intersect.selection", {&P::can_intersect}},
      {"edit.intersect.context", {&P::can_intersect}},
      {"edit.delete_guides", editable},
      {"view.zoom_extents", editable},
      {"view.zoom_selection", {&P::has_selection_bounds}},
      {"view.standard.iso", editable},
      {"view.standard.top", editable},
      {"view.standard.bottom", editable},
      {"view.standard.front", editable},
      {"view.standard.back", editable},
      {"view.standard.left", editable},
      {"view.standard.right", editable},
      {"view.perspective", editable},
      {"view.parallel_projection", editable},
      {"view.face_style.shaded", editable},
      {"view.face_style.xray", editable},
      {"view.face_style.wireframe", editable},
      {"view.hidden_geometry", editable},
      {"view.hidden_objects", editable},
      {"view.guides", editable},
      {"view.axes", editable},
      {"view.shadows", {&P::model_settings_enabled}},
      {"view.section_planes", editable},
      {"view.section_cuts", editable},
      {"view.section_fill", {&P::editable, &P::show_section_cuts}},
      {"view.scenes.add", editable},
      {"view.scenes.play", editable},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Enabled(c.id, WithFlags(c.needs))) << c.id;
    for (Flag flag : c.needs) EXPECT_FALSE(Enabled(c.id, WithAllFlagsBut(flag))) << c.id;
  }
}

TEST_F(FileCommandsTest, DeleteNeedsAModelSelectionOrSelectedPluginItems) {
  EXPECT_TRUE(Enabled("edit.delete", WithFlags({&P::has_selection})));
  EXPECT_TRUE(Enabled("edit.delete", WithFlags({&P::has_plugin_selection})));
  PresentationState neither = WithAllFlagsBut(&P::has_selection);
  // WithAllFlagsBut clears one flag, so the second is cleared by hand: only with both gone does
  // the command turn off.
  neither.has_plugin_selection = false;
  EXPECT_FALSE(Enabled("edit.delete", neither));
}

TEST_F(FileCommandsTest, ScenesPlayWithTwoScenesAndStopOnlyWhilePlaying) {
  struct Case {
    size_t scenes;
    bool playing;
    bool editable;
    bool play;
    bool stop;
  };
  // Play wants two or more scenes, editable and not playing; stop wants playing and editable. With
  // two scenes playing but not editable both are off, and no row has both on.
  const Case cases[] = {
      {1, false, true, false, false}, {2, false, true, true, false},  {3, false, true, true, false},
      {2, true, true, false, true},   {2, true, false, false, false}, {2, false, false, false, false},
  };
  for (const Case& c : cases) {
    PresentationState presentation = test::EditablePresentation();
    presentation.editable = c.editable;
    presentation.scene_names.assign(c.scenes, "Scene");
    presentation.scenes_playing = c.playing;
    EXPECT_EQ(Enabled("view.scenes.play", presentation), c.play) << c.scenes << " " << c.playing << c.editable;
    EXPECT_EQ(Enabled("view.scenes.stop", presentation), c.stop) << c.scenes << " " << c.playing << c.editable;
  }
}

TEST_F(FileCommandsTest, UndoAndRedoTitlesNameTheOperation) {
  struct Case {
    std::string name;
    std::string undo;
    std::string redo;
  };
  // An empty name leaves the bare word, with no trailing space.
  const Case cases[] = {
      {"", "Undo", "Redo"},
      {"Hide", "Undo Hide", "Redo Hide"},
      {"Paste in Place", "Undo Paste in Place", "Redo Paste in Place"},
  };
  for (const Case& c : cases) {
    PresentationState presentation = test::EditablePresentation();
    presentation.undo_name = c.name;
    presentation.redo_name = c.name;
    EXPECT_EQ(State("edit.undo", presentation).title, c.undo);
    EXPECT_EQ(State("edit.redo", presentation).title, c.redo);
  }
  // Only the undo side is named: redo keeps its plain title.
  PresentationState presentation = test::EditablePresentation();
  presentation.undo_name = "Move";
  EXPECT_EQ(State("edit.undo", presentation).title, "Undo Move");
  EXPECT_EQ(State("edit.redo", presentation).title, "Redo");
  // An empty optional means the command has no check mark at all, which differs from an unchecked
  // false.
  EXPECT_FALSE(State("edit.undo", presentation).checked.has_value());
}

TEST_F(FileCommandsTest, CheckedStatesFollowTheView) {
  using Change = std::function<void(PresentationState&)>;
  struct Case {
    std::string id;
    Change change;
    bool checked;
  };
  // Rows that change nothing pin the starting state, in which perspective is on. Alternatives move
  // together: clearing perspective unchecks one projection and checks the other, and face_style 1
  // unchecks shaded and checks xray.
  const Case cases[] = {
      {"view.perspective", [](P&) {}, true},
      {"view.parallel_projection", [](P&) {}, false},
      {"view.perspective", [](P& p) { p.perspective = false; }, false},
      {"view.parallel_projection", [](P& p) { p.perspective = false; }, true},
      {"view.face_style.shaded", [](P& p) { p.face_style = 1; }, false},
      {"view.face_style.xray", [](P& p) { p.face_style = 1; }, true},
      {"view.face_style.wireframe", [](P& p) { p.face_style = 2; }, true},
      {"view.hidden_geometry", [](P& p) { p.show_hidden_geometry = true; }, true},
      {"view.hidden_objects", [](P& p) { p.show_hidden_objects = true; }, true},
      {"view.guides", [](P& p) { p.show_guides = false; }, false},
      {"view.axes", [](P& p) { p.show_axes = false; }, false},
      {"view.shadows", [](P& p) { p.shadows = true; }, true},
      // The previewed shadows are shown, not the model's.
      {"view.shadows", [](P& p) { p.sun.shadows = true; }, false},
      {"view.section_planes", [](P& p) { p.show_section_planes = false; }, false},
      {"view.section_cuts", [](P& p) { p.show_section_cuts = false; }, false},
      // Disabled with the cuts hidden, but still showing the fill flag.
      {"view.section_fill", [](P& p) { p.show_section_cuts = false; }, true},
  };
  for (const Case& c : cases) {
    PresentationState presentation = test::EditablePresentation();
    c.change(presentation);
    // Compared as an optional, so a command that reports no checked state fails even where false
    // is wanted.
    EXPECT_EQ(State(c.id, presentation).checked, std::optional<bool>(c.checked)) << c.id;
  }
}

TEST_F(FileCommandsTest, OnlyFaceStylesCarryADetail) {
  for (const Command& command : registry_.Commands()) {
    const CommandState state = command.describe(PresentationState{});
    // The comparison works in both directions: a face style must have a detail, and another
    // command must have none.
    EXPECT_EQ(state.detail.empty(), !command.id.starts_with("view.face_style.")) << command.id;
    EXPECT_TRUE(state.shortcut.empty()) << command.id;
  }
}

TEST_F(FileCommandsTest, RunningACommandAppendsItsAction) {
  // Every gate open; the view shows hidden geometry and guides but not hidden objects, section cuts and fill but
  // not section planes, axes, and previewed shadows over a model sun without them.
  PresentationState presentation = WithFlags({std::begin(kGateFlags), std::end(kGateFlags)});
  presentation.show_hidden_geometry = true;
  presentation.show_hidden_objects = false;
  presentation.show_guides = true;
  presentation.show_section_planes = false;
  // Also a gate: view.section_fill is disabled while the cuts are hidden.
  presentation.show_section_cuts = true;
  presentation.show_section_fill = true;
  presentation.show_axes = true;
  presentation.shadows = true;
  // The two shadow values differ, so the test can tell which one is toggled: the previewed true
  // becomes false, while the sun's own false would become true and fail the comparison.
  presentation.sun.shadows = false;
  presentation.sun.azimuth = 100.0;
  // The action carries the sun's other values too, so the azimuth of 100 must survive the toggle.
  SetSunAction shadows_off;
  shadows_off.sun.shadows = false;
  shadows_off.sun.azimuth = 100.0;

  struct Case {
    std::string id;
    Action action;
  };
  // A toggle flips its own field and repeats the others from the presentation. Reveal starts as
  // geometry 1, objects 0, guides 1: the geometry command gives 001, objects 111 and guides 100.
  // The section display starts as planes 0, cuts 1, fill 1, and its three commands give 111, 001
  // and 010. Commands that set a value, such as the standard views and face styles, carry a fixed
  // number instead.
  const Case cases[] = {
      {"file.new", NewDocumentAction{}},
      {"file.open", RequestOpenAction{}},
      {"file.import", RequestImportAction{}},
      {"file.save", RequestSaveAction{.save_as = false}},
      {"file.save_as", RequestSaveAction{.save_as = true}},
      {"file.export_gltf", RequestExportGltfAction{}},
      {"file.exit", ExitAction{}},
      {"edit.undo", UndoAction{}},
      {"edit.redo", RedoAction{}},
      {"edit.cut", CutAction{}},
      {"edit.copy", CopyAction{}},
      {"edit.paste", PasteAction{}},
      {"edit.paste_in_place", PasteInPlaceAction{}},
      {"edit.select_all", SelectAllAction{}},
      {"edit.invert_selection", InvertSelectionAction{}},
      {"edit.hide", HideSelectionAction{}},
      {"edit.unhide.selected", UnhideAction{.scope = 0}},
      {"edit.unhide.last", UnhideAction{.scope = 1}},
      {"edit.unhide.all", UnhideAction{.scope = 2}},
      {"edit.explode", ExplodeSelectionAction{}},
      {"edit.make_unique", MakeUniqueAction{}},
      {"edit.make_group", MakeGroupAction{}},
      {"edit.make_component", RequestMakeComponentAction{}},
      {"edit.make_faces", MakeFacesAction{}},
      {"edit.intersect.model", IntersectFacesAction{.scope = 0}},
      {"edit.intersect.selection", IntersectFacesAction{.scope = 1}},
      {"edit.intersect.context", IntersectFacesAction{.scope = 2}},
      {"edit.delete", DeleteSelectionAction{}},
      {"edit.delete_guides", DeleteGuidesAction{}},
      {"view.zoom_extents", ZoomExtentsAction{}},
      {"view.zoom_selection", ZoomSelectionAction{}},
      {"view.standard.iso", SetStandardViewAction{.view = 0}},
      {"view.standard.top", SetStandardViewAction{.view = 1}},
      {"view.standard.bottom", SetStandardViewAction{.view = 2}},
      {"view.standard.front", SetStandardViewAction{.view = 3}},
      {"view.standard.back", SetStandardViewAction{.view = 4}},
      {"view.standard.left", SetStandardViewAction{.view = 5}},
      {"view.standard.right", SetStandardViewAction{.view = 6}},
      // Already in perspective: the projection is still set.
      {"view.perspective", SetProjectionAction{.perspective = true}},
      {"view.parallel_projection", SetProjectionAction{.perspective = false}},
      {"view.face_style.shaded", SetFaceStyleAction{.style = 0}},
      {"view.face_style.xray", SetFaceStyleAction{.style = 1}},
      {"view.face_style.wireframe", SetFaceStyleAction{.style = 2}},
      {"view.hidden_geometry", RevealHiddenAction{.hidden_geometry = false, .hidden_objects = false, .guides = true}},
      {"view.hidden_objects", RevealHiddenAction{.hidden_geometry = true, .hidden_objects = true, .guides = true}},
      {"view.guides", RevealHiddenAction{.hidden_geometry = true, .hidden_objects = false, .guides = false}},
      {"view.axes", ShowAxesAction{.show = false}},
      {"view.shadows", shadows_off},
      {"view.section_planes",
       ShowSectionDisplayAction{.section_planes = true, .section_cuts = true, .section_fill = true}},
      {"view.section_cuts",
       ShowSectionDisplayAction{.section_planes = false, .section_cuts = false, .section_fill = true}},
      {"view.section_fill",
       ShowSectionDisplayAction{.section_planes = false, .section_cuts = true, .section_fill = false}},
      {"view.scenes.add", AddSceneAction{}},
      {"view.scenes.play", PlayScenesAction{}},
  };
  for (const Case& c : cases) {
    // A new list for each command, since running appends; one entry then shows that the command
    // added exactly one action.
    std::vector<Action> actions;
    ASSERT_TRUE(registry_.Run(c.id, presentation, actions).has_value()) << c.id;
    ASSERT_EQ(actions.size(), 1u) << c.id;
    EXPECT_EQ(ActionText(actions[0]), ActionText(c.action)) << c.id;
  }

  // Stopping needs playing scenes, and playing would disable view.scenes.play in the table, so
  // this command runs after it.
  presentation.scenes_playing = true;
  std::vector<Action> actions;
  ASSERT_TRUE(registry_.Run("view.scenes.stop", presentation, actions).has_value());
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<StopScenesAction>(actions[0]));
}

// The order of kinds in the action variant matters: an index at or above kSessionActionCount marks
// a request for the host, and a session action has the same index in Action as in SessionAction.
TEST_F(FileCommandsTest, HostRequestsFollowTheSessionActions) {
  std::vector<Action> actions;
  ASSERT_TRUE(registry_.Run("file.exit", PresentationState{}, actions).has_value());
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_GE(actions[0].index(), kSessionActionCount);
  actions.clear();
  ASSERT_TRUE(registry_.Run("edit.undo", WithFlags({&P::can_undo}), actions).has_value());
  ASSERT_EQ(actions.size(), 1u);
  // A session action keeps its kind, so the session receives the same record.
  EXPECT_EQ(actions[0].index(), SessionAction(UndoAction{}).index());
}

TEST_F(FileCommandsTest, RunFunctionsAppendOneActionPerCallEvenWhenDisabled) {
  const PresentationState closed;
  std::vector<Action> actions;
  // run is called on the command itself, not through the registry's Run. Two calls give two
  // entries: nothing is replaced or merged.
  registry_.Find("edit.cut")->run(closed, actions);
  registry_.Find("edit.cut")->run(closed, actions);
  registry_.Find("view.axes")->run(closed, actions);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<CutAction>(actions[0]));
  EXPECT_TRUE(std::holds_alternative<CutAction>(actions[1]));
  // In a default presentation the axes are shown, so the toggle appends a request to hide them.
  EXPECT_EQ(ActionText(actions[2]), ActionText(ShowAxesAction{.show = false}));
}

}  // namespace
}  // namespace application
