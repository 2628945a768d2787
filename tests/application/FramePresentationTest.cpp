/*
 * Tests how a PresentationState is filled from the paint settings and from the session, document,
 * selection and view. The paint tests call PresentPaint directly on a state of their own. The
 * availability tests go through the fixture's Present, which works out the selection facts from
 * the open document and hands on both or neither. The flags come in layers: some need only the
 * session, undo also needs an available document, and those of the selection need it to be
 * editable.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PresentedDocument.h"
#include "application/materials/MaterialValues.h"
#include "application/presentation/FramePresentation.h"
#include "viewport/View.h"

namespace application::test {
namespace {

TEST(PresentPaintTest, ALiveMaterialWinsOverThePlainColour) {
  const RelatedScene scene = BuildRelatedScene();
  const model::Color blue{0, 0, 1, 1};
  const model::Color red{1, 0, 0, 1};
  struct Case {
    std::string name;
    PaintSettings paint;
    std::optional<model::Color> color;
    bool has_material;
    uint64_t revision;
  };
  // Setting a plain colour leaves the revision at 0, while choosing a material once brings it to
  // 1, as the table below shows.
  PaintSettings plain;
  ASSERT_TRUE(plain.SetColor(blue).has_value());
  PaintSettings material;
  material.SetMaterial(scene.red, std::nullopt);
  // The material's model closes after it was chosen: its last colour stays the paint colour.
  PaintSettings closed;
  // The temporary scene is destroyed at the end of this statement, so the material is no longer
  // live when it is presented.
  closed.SetMaterial(BuildRelatedScene().red, std::nullopt);
  PaintSettings nothing;
  ASSERT_TRUE(nothing.SetColor(std::nullopt).has_value());
  const std::vector<Case> cases{
      {"plain colour", plain, blue, false, 0},
      {"material", material, red, true, 1},
      {"material of a closed model", closed, red, false, 1},
      {"nothing", nothing, std::nullopt, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PresentationState state;
    const MaterialId red_id = MaterialIdOf(scene.model, scene.red);
    // A material is already in the state, so PresentPaint has to clear it in the rows without a
    // live one; starting from an empty state would not show that.
    state.paint_material = red_id;
    PresentPaint(state, c.paint, tools::ToolKind::kSelect, &scene.model);
    EXPECT_EQ(state.paint_color, c.color);
    EXPECT_EQ(state.paint_material, c.has_material ? std::optional(red_id) : std::nullopt);
    // Stops the test on a mismatch, because the pointer is followed below when a material is
    // wanted.
    ASSERT_EQ(state.paint_material_values != nullptr, c.has_material);
    if (c.has_material) {
      EXPECT_EQ(state.paint_material_values->name, scene.red.GetName());
    }
    EXPECT_EQ(state.paint_revision, c.revision);
  }
}

TEST(PresentPaintTest, PaintAndPickMaterialAreThePaintTools) {
  const PaintSettings paint;
  for (const auto& [tool, active] :
       std::vector<std::pair<tools::ToolKind, bool>>{{tools::ToolKind::kPaint, true},
                                                     {tools::ToolKind::kPickMaterial, true},
                                                     {tools::ToolKind::kSelect, false},
                                                     {tools::ToolKind::kNone, false}}) {
    PresentationState state;
    // Neither a chosen paint nor a model is needed to tell whether a paint tool is active.
    PresentPaint(state, paint, tool, nullptr);
    EXPECT_EQ(state.paint_tool_active, active) << static_cast<int>(tool);
  }
}

class PresentAvailabilityTest : public ::testing::Test {
 protected:
  PresentationState Present(const SessionAvailability& availability, bool with_document, bool clipboard = false,
                            const std::optional<std::string>& component_name = std::nullopt) {
    PresentationState state;
    // The facts are worked out even when no document is to be presented, but both pointers are
    // then null, so the selection and history cannot show through.
    const SelectionFacts facts = DescribeSelectionFacts(open_.document.GetModel(), open_.document.context);
    PresentAvailability(state, availability, with_document ? &open_.document : nullptr,
                        with_document ? &facts : nullptr, clipboard, component_name, view_);
    return state;
  }

  PresentedDocument open_;
  viewport::View view_;
};

TEST_F(PresentAvailabilityTest, WithoutADocumentOnlyTheSessionFlagsAreSet) {
  // The document gets a selection and an undo step although it is then withheld: the false flags
  // below come from its absence, not from an empty document.
  open_.Select({open_.scene.strip[0]});
  open_.EditSun("Move sun", {.azimuth = 100});
  const PresentationState state = Present(kEditable, false, true, "Component#1");
  EXPECT_TRUE(state.session_idle);
  EXPECT_TRUE(state.editable);
  EXPECT_FALSE(state.can_undo);
  EXPECT_FALSE(state.can_redo);
  EXPECT_FALSE(state.has_selection);
  EXPECT_FALSE(state.has_selection_bounds);
  EXPECT_FALSE(state.select_related_connected);
  EXPECT_EQ(state.component_name_prompt, "Component#1");
  EXPECT_TRUE(state.definition_names.empty());
}

TEST_F(PresentAvailabilityTest, TheSessionFlagsCarryOver) {
  struct Case {
    SessionAvailability availability;
    bool idle, available, editable;
  };
  const std::vector<Case> cases{
      {{}, false, false, false},
      // Idle but loading: not ready, so the session does not count as idle.
      {{.initialized = true, .idle = true}, false, false, false},
      {kReadOnly, true, true, false},
      {kEditable, true, true, true},
  };
  for (const Case& c : cases) {
    // The clipboard counts as filled in each row, so can_paste follows editable here.
    const PresentationState state = Present(c.availability, true, true);
    EXPECT_EQ(state.session_idle, c.idle);
    EXPECT_EQ(state.document_available, c.available);
    EXPECT_EQ(state.editable, c.editable);
    EXPECT_EQ(state.import_enabled, c.editable);
    EXPECT_EQ(state.export_enabled, c.editable);
    EXPECT_EQ(state.can_paste, c.editable);
  }
}

TEST_F(PresentAvailabilityTest, UndoNeedsTheDocumentAvailableAndTheSelectionNeedsItEditable) {
  open_.EditSun("Move sun", {.azimuth = 100});
  open_.Select({open_.scene.strip[0]});
  // Read-only leaves the document available but not editable: undo stays on while the selection
  // made above counts as none.
  const PresentationState read_only = Present(kReadOnly, true);
  EXPECT_TRUE(read_only.can_undo);
  EXPECT_FALSE(read_only.can_redo);
  EXPECT_FALSE(read_only.has_selection);
  EXPECT_FALSE(read_only.can_copy);
  EXPECT_FALSE(read_only.has_selection_bounds);

  // Here the document is not available yet, so undo goes off too, though the step still exists.
  const PresentationState loading = Present({.initialized = true, .idle = true}, true);
  EXPECT_FALSE(loading.can_undo);
}

TEST_F(PresentAvailabilityTest, SelectionFlagsFollowTheSelection) {
  struct Case {
    std::string name;
    std::vector<model::DrawingElement> selected;
    bool selection, bounds, connected, bounding, material;
  };
  const RelatedScene& s = open_.scene;
  // Having a selection and having bounds differ: the empty group can be copied but has no bounds.
  // The connected flag is set for the face and the edge, the bounding and material flags for the
  // red face alone.
  const std::vector<Case> cases{
      {"nothing", {}, false, false, false, false, false},
      {"a red face", {s.strip[0]}, true, true, true, true, true},
      {"an edge", {s.verticals[1]}, true, true, true, false, false},
      {"a plain group", {s.plain_group}, true, true, false, false, false},
      {"an empty group", {s.empty_group}, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_.Select(c.selected);
    const PresentationState state = Present(kEditable, true);
    EXPECT_EQ(state.has_selection, c.selection);
    EXPECT_EQ(state.can_copy, c.selection);
    EXPECT_EQ(state.can_cut, c.selection);
    EXPECT_EQ(state.has_selection_bounds, c.bounds);
    EXPECT_EQ(state.select_related_connected, c.connected);
    EXPECT_EQ(state.select_related_bounding, c.bounding);
    EXPECT_EQ(state.select_related_material, c.material);
  }
}

TEST_F(PresentAvailabilityTest, ASelectionOutsideTheContextEnablesNoSelectionCommand) {
  open_.document.context = Selecting(open_.Into(open_.scene.moved), {open_.scene.moved_face});
  // The face stays selected inside the group while the path returns to the root. Elements outside
  // the active context count as no selection, so the flags go off.
  open_.document.context.path = open_.Root();
  const PresentationState state = Present(kEditable, true);
  EXPECT_FALSE(state.has_selection);
  EXPECT_FALSE(state.can_copy);
  EXPECT_FALSE(state.select_related_connected);
  EXPECT_FALSE(state.select_related_bounding);
}

TEST_F(PresentAvailabilityTest, DefinitionNamesAreListedOnlyWhileAComponentNameIsAsked) {
  EXPECT_TRUE(Present(kEditable, true).definition_names.empty());
  EXPECT_FALSE(Present(kEditable, true).component_name_prompt.has_value());
  // A component name turns the prompt on, and only then are the definition names listed.
  const PresentationState asking = Present(kEditable, true, false, "Component#1");
  EXPECT_EQ(asking.component_name_prompt, "Component#1");
  EXPECT_EQ(asking.definition_names, (std::vector<std::string>{"box", "empty", "moved"}));
}

TEST_F(PresentAvailabilityTest, PluginSelectionCountsOnlyWhileEditable) {
  // The plugin selection lives in the view, not in the document, yet it counts only with an
  // editable document; the last check keeps the session editable and drops the document.
  view_.SetPluginPickableItems({{.id = "fence"}});
  view_.SetPluginSelection({"fence"});
  EXPECT_TRUE(Present(kEditable, true).has_plugin_selection);
  EXPECT_FALSE(Present(kReadOnly, true).has_plugin_selection);
  EXPECT_FALSE(Present(kEditable, false).has_plugin_selection);
}

}  // namespace
}  // namespace application::test
