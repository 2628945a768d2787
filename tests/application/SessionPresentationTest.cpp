/*
 * Tests how a PresentationState gets its values: from its own defaults, from the inputs given to
 * BuildSessionPresentation, and from a CameraControl read by DescribePlayback. The fixture keeps a
 * document, its selection facts, the action state and a view as members, and Inputs() fills an
 * inputs record from them. The record holds pointers to the document and the facts, so a test
 * changes the members first, then calls Inputs(), then overrides single fields and builds. The
 * last fixture test adds a tool manager, whose selected and current tools decide different fields.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PresentedDocument.h"
#include "ScriptedTool.h"
#include "application/actions/ActionState.h"
#include "application/camera/CameraControl.h"
#include "application/session/SessionPresentation.h"
#include "viewport/View.h"

namespace application::test {
namespace {

// No builder runs here, so each value comes from default construction alone.
TEST(PresentationStateTest, AFreshRecordShowsNothingOpenAndTheDefaultDisplay) {
  const PresentationState state;
  EXPECT_EQ(state.window_title, "Quarvel");
  EXPECT_EQ(state.edit_path_label, "Model");
  EXPECT_EQ(state.measurement_label, "Distance");
  EXPECT_EQ(state.inference_lock, "none");
  // Both unit settings start out equal, so one expected value serves for the two.
  for (const units::UnitSettings& units : {state.units, state.new_model_units}) {
    EXPECT_EQ(units, (units::UnitSettings{.lengthUnit = 4, .decimals = 3, .showSuffix = true}));
  }
  EXPECT_EQ(state.history_max_entries, 500u);
  // This is 256 * 1024 * 1024 bytes, or 256 MiB.
  EXPECT_EQ(state.history_max_bytes, 268'435'456u);
  EXPECT_TRUE(state.show_guides && state.show_axes && state.perspective);
  EXPECT_TRUE(state.show_section_planes && state.show_section_cuts && state.show_section_fill);
  EXPECT_FALSE(state.show_hidden_geometry || state.show_hidden_objects);
  EXPECT_EQ(state.face_style, 0);
  // The flags are joined with "or", so one true flag is enough to fail; the message shows the
  // whole expression and not which flag it was.
  EXPECT_FALSE(state.session_idle || state.document_available || state.editable || state.can_undo || state.can_redo ||
               state.has_selection || state.can_paste);
  // Equality with a default SunSettings would still hold if that type's defaults changed, so the
  // next two lines pin two of them by value.
  EXPECT_EQ(state.sun, model::SunSettings{});
  EXPECT_FALSE(state.sun.shadows);
  EXPECT_EQ(state.sun.location, "Brussels, Belgium");
  EXPECT_EQ(state.scene_transition, (model::SceneTransition{.mode = 0, .glide_time = 1.0, .second_duration = 1.0}));
  // Null, rather than an empty list, marks these parts as absent.
  EXPECT_TRUE(state.materials == nullptr);
  EXPECT_TRUE(state.layers == nullptr);
  EXPECT_TRUE(state.properties == nullptr);
}

class BuildSessionPresentationTest : public ::testing::Test {
 protected:
  // The selection facts are taken when the inputs are made.
  SessionPresentationInputs Inputs(bool with_document = true) {
    // The facts are refreshed even when no document is passed on. A selection made after this call
    // is not in them, so tests select before they ask for inputs.
    facts_ = DescribeSelectionFacts(open_.document.GetModel(), open_.document.context);
    // Availability, document and selection switch together. Without a document both pointers are
    // null, but the action state and the view are still passed, which lets a test show that
    // leftovers there do not reach the result.
    return {.availability =
                with_document ? kEditable : SessionAvailability{.initialized = true, .idle = true, .ready = true},
            .document = with_document ? &open_.document : nullptr,
            .selection = with_document ? &facts_ : nullptr,
            .actions = actions_,
            .view = view_};
  }

  PresentedDocument open_;
  // Each call of Inputs() overwrites this member, so a record from an earlier call sees the newer
  // facts through its pointer.
  SelectionFacts facts_;
  ActionState actions_;
  viewport::View view_;
};

// The numbers 3, 9, 2 and 5 differ from one another, so two crossed fields would be noticed.
TEST_F(BuildSessionPresentationTest, TheSessionsOwnFactsAreCopied) {
  const std::vector<std::string> warnings{"Skipped an image", "Unknown font"};
  SessionPresentationInputs inputs = Inputs();
  inputs.replacement_pending = true;
  inputs.busy = true;
  // After C++ escaping the path holds a single backslash. The name starts after the last forward
  // slash and the backslash stays part of it, giving back\yard.glb.
  inputs.busy_path = "/imports/back\\yard.glb";
  inputs.last_error = "Could not open file";
  inputs.error_count = 3;
  inputs.properties_focus_serial = 9;
  inputs.import_warnings = warnings;
  inputs.new_model_units = {.lengthUnit = 0, .decimals = 2, .showSuffix = false};
  inputs.playback = {.playing = true, .gliding = true, .scene = 2, .glide_seconds = 1.5};
  inputs.scene_statistics = SceneStatistics{.meshes = 5};
  inputs.pointer = {7, 8};

  const PresentationState state = BuildSessionPresentation(inputs);
  EXPECT_TRUE(state.save_prompt_pending);
  EXPECT_TRUE(state.loading);
  EXPECT_EQ(state.loading_name, "back\\yard.glb");
  EXPECT_EQ(state.last_error, "Could not open file");
  // The number of errors is handed on as the serial of the last one.
  EXPECT_EQ(state.last_error_serial, 3u);
  EXPECT_EQ(state.properties_focus_serial, 9u);
  EXPECT_EQ(state.import_warnings, warnings);
  EXPECT_EQ(state.new_model_units, inputs.new_model_units);
  EXPECT_TRUE(state.scenes_playing);
  EXPECT_TRUE(state.camera_gliding);
  EXPECT_EQ(state.playback_scene, 2u);
  EXPECT_EQ(state.glide_seconds, 1.5);
  EXPECT_TRUE(state.has_scene_statistics);
  EXPECT_EQ(state.scene_statistics.meshes, 5u);
  EXPECT_EQ(state.tooltip_position, inputs.pointer);
  // The document and the availability reach the builders.
  EXPECT_EQ(state.window_title, "Quarvel - strip.qvl");
  EXPECT_TRUE(state.editable);
}

TEST_F(BuildSessionPresentationTest, TheActionStateGivesPaintClipboardAndComponentPrompt) {
  actions_.paint.SetMaterial(open_.scene.red, std::nullopt);
  // An empty entry is enough: that an entry exists makes pasting possible, not what it holds.
  actions_.clipboard = ClipboardEntry{};
  actions_.pending_component_name = "Component#2";
  SessionPresentationInputs inputs = Inputs();
  // No tool manager is set here, so this kind alone decides whether the paint tool counts as
  // active.
  inputs.current_tool = tools::ToolKind::kPaint;
  const PresentationState state = BuildSessionPresentation(inputs);
  EXPECT_EQ(state.paint_color, (model::Color{1, 0, 0, 1}));
  EXPECT_EQ(state.paint_material, MaterialIdOf(open_.document.GetModel(), open_.scene.red));
  EXPECT_EQ(state.paint_revision, 1u);
  EXPECT_TRUE(state.paint_tool_active);
  EXPECT_TRUE(state.can_paste);
  EXPECT_EQ(state.component_name_prompt, "Component#2");
  // The prompt's text comes from the action state, but these names come from the document; the
  // next test sets the same pending name without a document and expects an empty list.
  EXPECT_EQ(state.definition_names, (std::vector<std::string>{"box", "empty", "moved"}));
}

// An element is selected and a component name is pending, so the empty results come from the
// missing document and not from having nothing to show.
TEST_F(BuildSessionPresentationTest, WithoutADocumentNothingOfTheModelIsShown) {
  open_.Select({open_.scene.strip[0]});
  actions_.pending_component_name = "Component#2";
  const PresentationState state = BuildSessionPresentation(Inputs(false));
  EXPECT_TRUE(state.session_idle);
  EXPECT_FALSE(state.document_available || state.editable || state.modified || state.can_undo);
  EXPECT_FALSE(state.has_selection || state.has_selection_bounds || state.can_explode);
  EXPECT_TRUE(state.definition_names.empty());
  EXPECT_TRUE(state.scene_names.empty());
  EXPECT_EQ(state.window_title, "Quarvel");
  EXPECT_EQ(state.sun_tool_kind, 0);
  EXPECT_TRUE(state.materials == nullptr);
}

TEST_F(BuildSessionPresentationTest, ASunPreviewDecidesTheShadowsShown) {
  open_.EditSun("Shadows on", {.shadows = true});
  SessionPresentationInputs inputs = Inputs();
  EXPECT_TRUE(BuildSessionPresentation(inputs).shadows);
  // The preview disagrees with the document on shadows. The shown flag follows the preview and
  // turns false, while sun.shadows below keeps the document's true; sun.azimuth has to be the 30
  // given here.
  inputs.sun_preview = model::SunSettings{.shadows = false, .azimuth = 30};
  const PresentationState state = BuildSessionPresentation(inputs);
  EXPECT_FALSE(state.shadows);
  EXPECT_EQ(state.sun.azimuth, 30);
  EXPECT_TRUE(state.sun.shadows);
}

TEST_F(BuildSessionPresentationTest, AToolInputErrorReplacesTheGuidance) {
  SessionPresentationInputs inputs = Inputs();
  // The build without an error comes first, so the changes below can be put down to the error text
  // alone.
  const PresentationState quiet = BuildSessionPresentation(inputs);
  EXPECT_FALSE(quiet.status_is_error);
  EXPECT_TRUE(quiet.tool_error.empty());

  inputs.tool_error = "Not a positive length";
  const PresentationState state = BuildSessionPresentation(inputs);
  EXPECT_EQ(state.guidance, "Not a positive length");
  EXPECT_EQ(state.tool_error, "Not a positive length");
  EXPECT_TRUE(state.status_is_error);
  // An error text by itself does not count as typing.
  EXPECT_FALSE(state.tool_is_typing);
}

TEST_F(BuildSessionPresentationTest, TheToolManagerDecidesTheToolFields) {
  tools::Tools manager;
  viewport::View tool_view;
  tools::ToolContext context{tool_view, std::nullopt};
  ScriptedTool* paint = RegisterScripted(manager, {.kind = tools::ToolKind::kPaint, .label = "Paint", .listed = true});
  ScriptedTool* sun = RegisterScripted(manager, {.kind = tools::ToolKind::kSun, .label = "Sun", .listed = true});
  ASSERT_TRUE(paint && sun);
  // Only the Sun tool gets texts, so a heading or guidance taken from the wrong tool would not
  // match.
  sun->status.message = "Drag the sun";
  sun->instruction = "Drag to place the sun.";
  // The order matters: Paint becomes the selected tool, then Sun is put over it as the temporary,
  // current one.
  ASSERT_TRUE(manager.Select(context, tools::ToolKind::kPaint).has_value());
  ASSERT_TRUE(manager.PushTemporary(context, tools::ToolKind::kSun).has_value());

  SessionPresentationInputs inputs = Inputs();
  inputs.tools = &manager;
  // The manager outranks the tool kind the session passes along.
  inputs.current_tool = tools::ToolKind::kSelect;
  const PresentationState state = BuildSessionPresentation(inputs);
  // Painting follows the selected tool, the Sun panel the current one.
  EXPECT_TRUE(state.paint_tool_active);
  EXPECT_TRUE(state.sun_tool_active);
  // The heading joins the tool's label and its instruction with a colon.
  EXPECT_EQ(state.tool_heading, "Sun: Drag to place the sun.");
  EXPECT_EQ(state.guidance, "Drag the sun");
  EXPECT_EQ(state.tool_entries.size(), 2u);

  // The error takes the place of the current tool's own message as well, not just of guidance made
  // without a manager.
  inputs.tool_error = "Not a direction";
  EXPECT_EQ(BuildSessionPresentation(inputs).guidance, "Not a direction");
}

TEST(DescribePlaybackTest, AGlideReportsItsLengthUntilItEnds) {
  CameraControl control;
  EXPECT_FALSE(DescribePlayback(control).gliding);
  EXPECT_EQ(DescribePlayback(control).glide_seconds, 0.0);
  const camera::Camera start;
  const camera::Camera goal = camera::Camera::MakeCamera({0, 0, 20}, {0, 0, 0}, {0, 1, 0}, true, 45);
  // No time is advanced after this, so the glide is still under way when it is read; 2.5 is its
  // full length.
  ASSERT_TRUE(control.GlideTo(start, goal, 2.5, nullptr).has_value());
  const CameraPlayback gliding = DescribePlayback(control);
  EXPECT_TRUE(gliding.gliding);
  EXPECT_EQ(gliding.glide_seconds, 2.5);
  // A glide on its own is not scene playback, so there is no scene to report.
  EXPECT_FALSE(gliding.playing);
  EXPECT_FALSE(gliding.scene.has_value());
  control.Stop();
  EXPECT_FALSE(DescribePlayback(control).gliding);
}

}  // namespace
}  // namespace application::test
