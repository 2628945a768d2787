/*
 * Checks how a session's document, edit context, selection, view, active tool and previews become
 * the one state that the user interface shows. The fixture passes a caller's state through
 * PresentSession, which overwrites some fields and leaves others as they came in, and the tests
 * pin down which is which. Document and view are edited between calls, so each Present reflects
 * their state at that moment. A derived fixture adds an image for the overlay tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PresentedDocument.h"
#include "application/presentation/DocumentPresentation.h"
#include "application/text3d/Text3d.h"
#include "foundation/image/ImageBitmap.h"
#include "model/ComponentInstance.h"
#include "model/Scene.h"
#include "model/Solids.h"
#include "tools/SolidOperation.h"
#include "viewport/View.h"

namespace application::test {
namespace {

class PresentSessionTest : public ::testing::Test {
 protected:
  PresentSessionTest() { SetTopView(view_); }

  // `state` after the builder, with the open document unless `with_document` is false.
  PresentationState Present(PresentationState state = {}, bool with_document = true,
                            tools::ToolKind tool = tools::ToolKind::kSelect,
                            const std::optional<model::SunSettings>& sun_preview = std::nullopt) {
    OpenDocumentState& open = open_.document;
    // The facts are described anew for each call, so they match whatever selection and model the
    // test has just set up.
    const SelectionFacts facts = DescribeSelectionFacts(open.GetModel(), open.context);
    // Document, context and facts are either all passed or all null, so the case without a
    // document is tested as a whole.
    return PresentSession(std::move(state), with_document ? &open.document : nullptr,
                          with_document ? &open.context : nullptr, with_document ? &facts : nullptr, view_, tool,
                          statistics_, pointer_, sun_preview);
  }

  // Replaces the complete list of scenes in an operation of its own, so a second call leaves none
  // of the earlier scenes behind.
  void SetScenes(std::vector<model::Scene> scenes) {
    model::Model& model = open_.document.GetModel();
    auto operation = model.BeginOperation("Scenes");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.SetScenes(*operation, std::move(scenes)).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }

  PresentedDocument open_;
  viewport::View view_;
  std::optional<SceneStatistics> statistics_;
  cgmath::Point2<float> pointer_{12, 34};
};

TEST_F(PresentSessionTest, WithoutADocumentTheDocumentFieldsKeepTheCallersValues) {
  // The document fields get values that differ from their defaults, so a field that is kept can be
  // told from one that is reset.
  PresentationState caller;
  caller.selection_summary = "kept summary";
  caller.edit_path_label = "kept label";
  caller.undo_name = "kept undo";
  caller.undo_count = 7;
  caller.sun.azimuth = 12;
  caller.modified = true;
  caller.window_title = "stale";
  caller.scene_names = {"old"};
  caller.scene_saves_layers = {true};
  caller.current_scene = 0;
  caller.document_name = "kept.qvl";
  view_.SetShowHiddenGeometry(true);
  view_.SetShowGuides(false);
  view_.SetFaceStyle(viewport::kFaceStyleWireframe);
  view_.SetShowSectionFill(false);
  view_.GetCamera() = camera::Camera::MakeCamera({0, 0, 20}, {0, 0, 0}, {0, 1, 0}, false, 45);
  view_.SetTooltip("Endpoint");
  view_.SetInferenceLock(2);
  statistics_ = SceneStatistics{.meshes = 1, .instances = 2, .triangles = 3, .edges = 4};

  // Without a document the title, the modified flag and the scene list are reset, since stale
  // values would describe a file that is not open. Summary, labels, history and sun settings stay
  // as the caller gave them.
  const PresentationState state = Present(std::move(caller), false);
  EXPECT_EQ(state.window_title, "Quarvel");
  EXPECT_FALSE(state.modified);
  EXPECT_TRUE(state.scene_names.empty());
  EXPECT_TRUE(state.scene_saves_layers.empty());
  EXPECT_FALSE(state.current_scene.has_value());
  EXPECT_EQ(state.selection_summary, "kept summary");
  EXPECT_EQ(state.edit_path_label, "kept label");
  EXPECT_EQ(state.undo_name, "kept undo");
  EXPECT_EQ(state.undo_count, 7u);
  EXPECT_EQ(state.sun.azimuth, 12);
  EXPECT_EQ(state.document_name, "kept.qvl");
  EXPECT_EQ(state.sun_tool_kind, 0);
  // The view's part is filled all the same.
  EXPECT_TRUE(state.show_hidden_geometry);
  EXPECT_FALSE(state.show_hidden_objects);
  EXPECT_FALSE(state.show_guides);
  EXPECT_EQ(state.face_style, viewport::kFaceStyleWireframe);
  EXPECT_FALSE(state.show_section_fill);
  EXPECT_TRUE(state.show_section_cuts);
  EXPECT_FALSE(state.perspective);
  EXPECT_EQ(state.tooltip, "Endpoint");
  // The tooltip's text comes from the view but its position from the pointer handed in by the
  // caller.
  EXPECT_EQ(state.tooltip_position, pointer_);
  EXPECT_EQ(state.inference_lock, "green_axis");
  EXPECT_TRUE(state.has_scene_statistics);
  EXPECT_EQ(state.scene_statistics, *statistics_);
}

TEST_F(PresentSessionTest, TitleNamesTheSavedFileAndMarksUnsavedChanges) {
  EXPECT_EQ(Present().window_title, "Quarvel - strip.qvl");
  EXPECT_EQ(Present().document_name, "strip.qvl");
  EXPECT_FALSE(Present().modified);
  open_.EditSun("Move sun", {.azimuth = 100});
  EXPECT_TRUE(Present().modified);
  EXPECT_EQ(Present().window_title, "Quarvel - strip.qvl *");
  // Only the part after the last forward slash becomes the name, so the backslash stays in it.
  // Saving also removes the mark for unsaved changes.
  open_.document.document.MarkSaved("/home/ann/other\\name.qvl");
  EXPECT_EQ(Present().window_title, "Quarvel - other\\name.qvl");

  PresentedDocument unsaved("");
  // These facts serve both calls below. The edit in between changes only the sun, so the
  // description of the selection still holds.
  const SelectionFacts unsaved_facts = DescribeSelectionFacts(unsaved.document.GetModel(), unsaved.document.context);
  const PresentationState fresh =
      PresentSession({}, &unsaved.document.document, &unsaved.document.context, &unsaved_facts, view_,
                     tools::ToolKind::kSelect, std::nullopt, pointer_, std::nullopt);
  EXPECT_EQ(fresh.window_title, "Quarvel");
  EXPECT_EQ(fresh.document_name, "");
  // Without a file name the mark follows the program's name directly.
  unsaved.EditSun("Move sun", {.azimuth = 100});
  EXPECT_EQ(PresentSession({}, &unsaved.document.document, &unsaved.document.context, &unsaved_facts, view_,
                           tools::ToolKind::kSelect, std::nullopt, pointer_, std::nullopt)
                .window_title,
            "Quarvel *");
}

TEST_F(PresentSessionTest, TheCurrentSceneIsTheFirstWhoseCameraEqualsTheViewsExactly) {
  const camera::Camera& view_camera = view_.GetCamera();
  // Every field is copied from the view without rounding, because the match is exact and the
  // slightest difference would leave no current scene.
  const model::SceneCamera same{view_camera.Eye(), view_camera.Target(), view_camera.Up(), view_camera.IsPerspective(),
                                view_camera.FieldOfView()};
  model::SceneCamera wider = same;
  wider.field_of_view += 5;
  // The first scene differs only in its field of view and must be passed over. The next two both
  // match, and the earlier one wins, giving index 1. Its hidden layers are an empty list that is
  // nevertheless present, which already counts as saving layers.
  SetScenes({{.name = "wider", .camera = wider},
             {.name = "same", .camera = same, .hidden_layers = std::vector<model::EntityId>{}},
             {.name = "same again", .camera = same}});
  const PresentationState state = Present();
  EXPECT_EQ(state.scene_names, (std::vector<std::string>{"wider", "same", "same again"}));
  EXPECT_EQ(state.scene_saves_layers, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(state.current_scene, 1u);

  SetScenes({{.name = "wider", .camera = wider}});
  EXPECT_FALSE(Present().current_scene.has_value());
}

TEST_F(PresentSessionTest, ModelSettingsComeFromTheOpenModel) {
  model::Model& model = open_.document.GetModel();
  {
    // The inner block ends the operation's lifetime before the state is presented.
    auto operation = model.BeginOperation("Settings");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.SetUnitSettings(*operation, {.lengthUnit = 2, .decimals = 1, .showSuffix = false}).has_value());
    ASSERT_TRUE(model.SetSceneTransition(*operation, {.mode = 1, .glide_time = 2.5, .second_duration = 0.5}));
    ASSERT_TRUE(operation->Commit().has_value());
  }
  const PresentationState state = Present();
  EXPECT_EQ(state.units, (units::UnitSettings{.lengthUnit = 2, .decimals = 1, .showSuffix = false}));
  EXPECT_EQ(state.scene_transition, (model::SceneTransition{.mode = 1, .glide_time = 2.5, .second_duration = 0.5}));
  EXPECT_EQ(state.model_serial, model.GetSerial());
  // A fixed number reported when a document is open; the test without a document expects 0 here.
  EXPECT_EQ(state.sun_tool_kind, 37);
}

TEST_F(PresentSessionTest, ASunPreviewIsShownWithItsOwnShadowsButKeepsTheModelsFlagInTheSettings) {
  open_.EditSun("Shadows on", {.shadows = true, .azimuth = 90});
  // The preview turns shadows off while the model has them on, so the test can tell from which of
  // the two each field was taken.
  const model::SunSettings preview{.shadows = false, .azimuth = 180, .elevation = 10};

  const PresentationState plain = Present();
  EXPECT_EQ(plain.sun, (model::SunSettings{.shadows = true, .azimuth = 90}));
  EXPECT_TRUE(plain.shadows);
  EXPECT_FALSE(plain.sun_tool_active);

  const PresentationState previewing = Present({}, true, tools::ToolKind::kSun, preview);
  model::SunSettings expected = preview;
  // The presented settings take the preview's angles but keep the model's own flag, while the
  // separate shadows field follows the preview. The settings thus go on showing what the document
  // stores.
  expected.shadows = true;
  EXPECT_EQ(previewing.sun, expected);
  EXPECT_FALSE(previewing.shadows);
  EXPECT_TRUE(previewing.sun_tool_active);
}

TEST_F(PresentSessionTest, HistoryNamesTheStepsUndoAndRedoWouldTake) {
  PresentationState caller;
  caller.undo_name = "kept";
  // With no history the caller's name is left alone, while the count is still written as 0.
  const PresentationState untouched = Present(std::move(caller));
  EXPECT_EQ(untouched.undo_name, "kept");
  EXPECT_EQ(untouched.undo_count, 0u);

  open_.EditSun("First", {.azimuth = 100});
  open_.EditSun("Second", {.azimuth = 120});
  // After one undo, First is the step that undo would take next and Second is the one that redo
  // would bring back, so both names can be checked at once.
  ASSERT_TRUE(open_.document.GetModel().Undo().has_value());
  const PresentationState state = Present();
  const model::HistoryLimits limits = open_.document.GetModel().GetHistoryLimits();
  EXPECT_EQ(state.undo_name, "First");
  EXPECT_EQ(state.redo_name, "Second");
  EXPECT_EQ(state.undo_count, 1u);
  EXPECT_EQ(state.undo_bytes, open_.document.GetModel().GetUndoHistoryBytes());
  EXPECT_EQ(state.history_max_entries, limits.max_entries);
  EXPECT_EQ(state.history_max_bytes, limits.max_bytes);
}

TEST_F(PresentSessionTest, TheOpenContextGivesTheBreadcrumbOutlinerAndSummary) {
  // The context is opened inside the moved group with its face selected there, so breadcrumb,
  // summary and selection all differ from those of the root.
  open_.document.context = Selecting(open_.Into(open_.scene.moved), {open_.scene.moved_face});
  const PresentationState state = Present();
  EXPECT_EQ(state.edit_path_label, "Model / moved");
  EXPECT_EQ(state.selection_summary, "1 face");
  ASSERT_TRUE(state.outliner_state.root_path.has_value());
  // The outliner starts at the root even though a group is open, and the selection it is given
  // carries the open group's path as its context.
  EXPECT_TRUE(state.outliner_state.root_path->IsRoot());
  ASSERT_NE(state.outliner_state.selection, nullptr);
  EXPECT_EQ(state.outliner_state.selection->GetContext(), open_.Into(open_.scene.moved));
  EXPECT_EQ(state.outliner_state.selection->GetElements(),
            (std::vector<model::DrawingElement>{open_.scene.moved_face}));
  // The flag is passed on from the caller's state, where it is off by default; it is not derived
  // from the document.
  EXPECT_FALSE(state.outliner_state.editable);

  PresentationState editable;
  editable.editable = true;
  EXPECT_TRUE(Present(std::move(editable)).outliner_state.editable);
}

TEST_F(PresentSessionTest, EditCommandsNeedAnEditableDocumentAndASelectionInItsContext) {
  const RelatedScene& s = open_.scene;
  const auto present = [&](bool editable) {
    PresentationState state;
    // Both flags move together here, so the locked case below has neither an editable document nor
    // a reported selection, although the context still holds two groups.
    state.editable = editable;
    state.has_selection = editable;
    return Present(std::move(state));
  };
  // The third element enables the face, divide and soften commands, but it also rules out the
  // solid commands, which want a selection of groups alone.
  open_.Select({s.plain_group, s.moved, s.verticals[1]});
  const PresentationState mixed = present(true);
  EXPECT_TRUE(mixed.can_explode);
  EXPECT_TRUE(mixed.can_make_faces && mixed.can_divide && mixed.can_soften && mixed.can_unsoften);
  EXPECT_TRUE(mixed.can_intersect);
  EXPECT_FALSE(mixed.can_outer_shell || mixed.can_union || mixed.can_subtract);
  EXPECT_TRUE(mixed.can_make_group && mixed.can_make_component && mixed.model_settings_enabled);

  open_.Select({s.plain_group, s.moved});
  const PresentationState solids = present(true);
  // The solid commands stay available even though neither group is a proper solid. The obstacle is
  // explained in solid_problem and does not disable them.
  EXPECT_TRUE(solids.can_outer_shell && solids.can_union && solids.can_subtract);
  // Both groups hold a single face; the first one's reason is shown.
  const std::optional<std::string> reason = model::CheckSolidOperand(s.plain_group);
  ASSERT_TRUE(reason.has_value());
  EXPECT_EQ(solids.solid_problem, tools::SolidProblemSentence(*reason));

  const PresentationState locked = present(false);
  EXPECT_FALSE(locked.can_explode || locked.can_intersect || locked.can_outer_shell || locked.can_union);
  EXPECT_FALSE(locked.can_make_group || locked.can_make_component || locked.model_settings_enabled);

  open_.document.context = Selecting(open_.Into(s.moved), {s.moved_face});
  // Only the path is moved back to the root, so the selection still belongs to the moved group's
  // context. The commands on elements must be off then, because the selected face is not in the
  // open context.
  open_.document.context.path = open_.Root();
  const PresentationState outside = present(true);
  EXPECT_FALSE(outside.can_explode || outside.can_make_faces || outside.can_intersect || outside.can_outer_shell);
  EXPECT_TRUE(outside.solid_problem.empty());
}

TEST_F(PresentSessionTest, InferenceLocksAreNamedAndUnknownKindsLeaveNone) {
  // Kinds without a name of their own, such as 6 or a negative number, fall back to none.
  const std::vector<std::pair<int32_t, std::string>> cases{
      {0, "none"}, {1, "red_axis"}, {2, "green_axis"}, {3, "blue_axis"}, {4, "face_plane"}, {6, "none"}, {-1, "none"}};
  for (const auto& [kind, name] : cases) {
    view_.SetInferenceLock(kind);
    EXPECT_EQ(Present().inference_lock, name) << kind;
  }
}

class PresentOverlaysTest : public PresentSessionTest {
 protected:
  // The tests compare this pointer, so an image has to be passed on as the same shared bitmap and
  // not as a copy.
  const std::shared_ptr<const image::ImageBitmap> image_ = std::make_shared<image::ImageBitmap>();
};

TEST_F(PresentOverlaysTest, LabelsAndScreenImagesAreCopiedAndOpacityIsClamped) {
  // The colour is set before the label is drawn, and the label keeps the colour that was current
  // then.
  view_.SetOverlayColor({0.5f, 0.25f, 1.0f, 0.75f});
  view_.DrawOverlayLabel({3, 4}, "12.5 m");
  // One opacity lies above the range, one below and one inside it: 1.5 becomes 1, -0.2 becomes 0
  // and 0.4 stays. The presented images keep the order of drawing.
  for (const float opacity : {1.5f, -0.2f, 0.4f}) {
    view_.DrawOverlayDrawable({.image = image_,
                               .corners = {{{10, 20, 0}, {110, 20, 0}, {110, 70, 0}, {10, 70, 0}}},
                               .screen = true,
                               .opacity = opacity});
  }
  // Points are overlays as well, but they belong neither to the labels nor to the images, so the
  // counts below must not include them.
  view_.DrawOverlayPoints(std::vector<cgmath::Point3<double>>{{0, 0, 0}}, 3);

  const PresentationState state = Present();
  ASSERT_EQ(state.screen_labels.size(), 1u);
  EXPECT_EQ(state.screen_labels[0].anchor, (cgmath::Point2<float>{3, 4}));
  EXPECT_EQ(state.screen_labels[0].text, "12.5 m");
  EXPECT_EQ(state.screen_labels[0].color, (model::Color{0.5f, 0.25f, 1.0f, 0.75f}));

  ASSERT_EQ(state.overlay_images.size(), 3u);
  EXPECT_EQ(state.overlay_images[0].opacity, 1.0f);
  EXPECT_EQ(state.overlay_images[1].opacity, 0.0f);
  EXPECT_EQ(state.overlay_images[2].opacity, 0.4f);
  const OverlayImage& first = state.overlay_images[0];
  EXPECT_EQ(first.image, image_);
  // An image given in screen coordinates needs no perspective, so a single quad is enough. Its
  // corners are taken over without z, and the texture runs from (0, 0) at the first corner to (1,
  // 1) at the third.
  ASSERT_EQ(first.quads.size(), 1u);
  const ImageQuad& quad = first.quads[0];
  const cgmath::Point2<float> corners[] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
  const cgmath::Point2<float> texture[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(quad.corners[k], corners[k]) << k;
    EXPECT_EQ(quad.texture[k], texture[k]) << k;
  }
}

TEST_F(PresentOverlaysTest, AWorldImageIsCutIntoAnEightByEightGrid) {
  // Corners C0 to C3 of a 16 by 8 rectangle on the ground, seen from above.
  const std::array<cgmath::Point3<double>, 4> corners{{{-8, -4, 0}, {8, -4, 0}, {8, 4, 0}, {-8, 4, 0}}};
  // A world image is cut up because a texture stretched over one projected quad would be distorted
  // in perspective. Each grid cell is projected on its own, which keeps the error small.
  view_.DrawOverlayDrawable({.image = image_, .corners = corners, .screen = false, .opacity = 1});
  const PresentationState state = Present();
  ASSERT_EQ(state.overlay_images.size(), 1u);
  const std::vector<ImageQuad>& quads = state.overlay_images[0].quads;
  ASSERT_EQ(quads.size(), 64u);
  // Row 1, column 2: from x = -8 + 2 * 2 = -4 to -2 and from y = -4 + 1 to -4 + 2.
  const ImageQuad& cell = quads[1 * 8 + 2];
  const cgmath::Point3<double> world[] = {{-4, -3, 0}, {-2, -3, 0}, {-2, -2, 0}, {-4, -2, 0}};
  // Column 2 of 8 starts at 0.25 and row 1 of 8 at 0.125, and each cell is 0.125 wide and high.
  const cgmath::Point2<float> texture[] = {{0.25f, 0.125f}, {0.375f, 0.125f}, {0.375f, 0.25f}, {0.25f, 0.25f}};
  for (int k = 0; k < 4; ++k) {
    // The expected corners come from the view's own projection, so the test does not depend on the
    // particular camera of the fixture.
    const std::optional<cgmath::Point2<float>> expected = view_.ProjectPoint(world[k]);
    ASSERT_TRUE(expected.has_value());
    EXPECT_NEAR(cell.corners[k].x, expected->x, 1e-3) << k;
    EXPECT_NEAR(cell.corners[k].y, expected->y, 1e-3) << k;
    EXPECT_EQ(cell.texture[k], texture[k]) << k;
  }
}

TEST_F(PresentOverlaysTest, CellsTouchingAPointBehindTheCameraAreLeftOut) {
  // C2 rises above the camera at height 20; grid point (i, j) lies at height 40 * i * j / 64.
  const std::array<cgmath::Point3<double>, 4> corners{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 40}, {-1, 1, 0}}};
  view_.DrawOverlayDrawable({.image = image_, .corners = corners, .screen = false, .opacity = 1});
  const PresentationState state = Present();
  ASSERT_EQ(state.overlay_images.size(), 1u);
  const std::vector<ImageQuad>& quads = state.overlay_images[0].quads;
  ASSERT_FALSE(quads.empty());
  // Some cells have to go and some have to stay. With the heights given above, the cell at i = 3,
  // j = 7 ends at 40 * 4 * 8 / 64 = 20, level with the camera, and is left out, while the one at i
  // = 4, j = 5 ends at 18.75 and may stay.
  EXPECT_LT(quads.size(), 64u);
  // The first cell rises only to 40 / 64 = 0.625, well below the camera, so the list still begins
  // with it.
  EXPECT_EQ(quads.front().texture[0], (cgmath::Point2<float>{0, 0}));
  for (const ImageQuad& quad : quads) {
    // The cell's far corner (i + 1, j + 1) must lie below the camera.
    const float far = quad.texture[2].x * quad.texture[2].y * 40;
    EXPECT_LT(far, 20.0f) << quad.texture[0].x << ", " << quad.texture[0].y;
  }
}

TEST_F(PresentSessionTest, OneSelected3dTextCanBeRebuiltFromItsSettings) {
  model::Model& model = open_.document.GetModel();
  auto operation = model.BeginOperation("Letters");
  ASSERT_TRUE(operation.has_value());
  const std::vector<model::DrawingElement> face{open_.scene.strip[0]};
  // The component is made from a plain face and has no stored settings, which stands for a text
  // that keeps none.
  auto text = model.GetRootEntities().MakeComponent(*operation, face, "3D Text");
  ASSERT_TRUE(text.has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  const model::ComponentDefinition definition = text->GetDefinition();

  // An older text keeps no settings: the user enters them once.
  open_.Select({*text});
  PresentationState state = Present({.editable = true});
  ASSERT_TRUE(state.text_3d_edit.has_value());
  EXPECT_TRUE(state.text_3d_unreadable);
  EXPECT_TRUE(state.text_3d_edit->definition == definition);
  // As nothing could be read, the dialog starts from default settings, and the unreadable flag
  // tells the interface why.
  EXPECT_EQ(state.text_3d_edit->parameters, Text3dParameters{});

  const Text3dParameters stored{.text = "Exit", .height = 0.3, .depth = 0.0, .upright = false, .font = ""};
  auto store = model.BeginOperation("Store");
  ASSERT_TRUE(store.has_value());
  // The settings are stored on the definition and not on the instance, so every instance of the
  // text shares them.
  ASSERT_TRUE(definition.SetPluginData(*store, kText3dDataKey, WriteText3dParameters(stored)).has_value());
  ASSERT_TRUE(store->Commit().has_value());
  state = Present({.editable = true});
  ASSERT_TRUE(state.text_3d_edit.has_value());
  EXPECT_FALSE(state.text_3d_unreadable);
  EXPECT_EQ(state.text_3d_edit->parameters, stored);

  // A second element, or a document that cannot be edited now, offers no rebuild.
  open_.Select({*text, open_.scene.strip[1]});
  EXPECT_FALSE(Present({.editable = true}).text_3d_edit.has_value());
  open_.Select({*text});
  // The same single text is selected as before, so only the missing permission to edit can
  // withdraw the offer.
  EXPECT_FALSE(Present({.editable = false}).text_3d_edit.has_value());
}

}  // namespace
}  // namespace application::test
