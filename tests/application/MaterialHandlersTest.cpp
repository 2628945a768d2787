// The paint settings and the material actions: choosing paint, editing, renaming, deleting and creating materials,
// slider drags as one undo step, and resetting a face's texture placement.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "HandlerFixture.h"
#include "application/materials/MaterialEdits.h"
#include "application/materials/MaterialPropertyEdits.h"
#include "application/materials/PaintSettings.h"
#include "model/ModelBuilder.h"

namespace application::test {
namespace {

using model::test::AddPolygonFace;
using model::test::Square;

constexpr model::Color kRed{1, 0, 0, 1};
constexpr model::Color kBlue{0, 0, 1, 1};
// The identity matrix but for a 5 in the seventh value, so a placement that was reset or lost
// cannot pass for this one.
const model::UvTransform kShifted{1, 0, 0, 0, 1, 0, 5, 0, 1};

const model::ImageTexture kBricks{{1, 2, 3}, 2.0, 1.0};

// Two untextured red materials, a textured red one and a blue one; a face with a placement of its own, a face
// without one, and a group whose face has a placement.
struct MaterialScene {
  model::Model model;
  model::Material red, second_red, textured_red, blue;
  model::Face placed, plain, grouped;
  model::Group group;
};

MaterialScene BuildMaterialScene() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  // Members are initialised in the order written, so red is added to the model before second_red,
  // which the test that adopts the first match relies on. The group and its face need a definition
  // first, so they start as handles to nothing and are filled in below.
  MaterialScene scene{.red = builder.AddMaterial("Red", kRed),
                      .second_red = builder.AddMaterial("Red too", kRed),
                      .textured_red = builder.AddMaterial("Bricks", kRed, kBricks),
                      .blue = builder.AddMaterial("Blue", kBlue),
                      .placed = AddPolygonFace(builder, root, {Square(0, 0, 1)}, std::nullopt, kShifted),
                      .plain = AddPolygonFace(builder, root, {Square(3, 0, 1)}),
                      .grouped = {{}, model::EntityId()},
                      .group = {{}, model::EntityId()}};
  // The face inside the group wears blue, the one material in use in this scene, and does not lie
  // directly in the root's entities.
  const model::ComponentDefinition inside = builder.AddComponentDefinition("inside");
  scene.grouped = AddPolygonFace(builder, inside.GetEntities(), {Square(0, 0, 1)}, scene.blue, kShifted);
  scene.group = builder.AddGroup(root, "", inside, {}, std::nullopt, false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  scene.model = std::move(*built);
  return scene;
}

class MaterialHandlersTest : public ::testing::Test {
 protected:
  // scene has to be declared before document: members are built in declaration order, and Open
  // moves the model out of scene. From then on tests reach the model through Model(), while the
  // handles in scene still name its contents.
  MaterialHandlersTest() : scene(BuildMaterialScene()), document(Open(scene)) {}

  static OpenDocumentState Open(MaterialScene& opened) {
    // The root path has to be taken before the next line moves the model away.
    const model::InstancePath root = *model::InstancePath::Root(opened.model);
    return OpenDocumentState(std::move(opened.model), root, {});
  }

  // Applies one action with the given tool as the current one. The outcome is shared by the calls
  // of a test and not reset here, so expectations that a flag is false belong before the action
  // that sets it.
  document::TaskResult Run(const SessionAction& action, tools::ToolKind current = tools::ToolKind::kSelect) {
    ActionContext context{document, outcome, current};
    return state.Apply(action, context, host);
  }
  void Do(const SessionAction& action) {
    const document::TaskResult result = Run(action);
    ASSERT_TRUE(result.has_value()) << result.error().message;
  }
  void ExpectError(const SessionAction& action, const std::string& message) {
    const document::TaskResult result = Run(action);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), Error(document::DocumentError::kFailed, message));
  }
  // Runs the action and answers how many steps it added.
  uint64_t Steps(const SessionAction& action) {
    // A result of zero covers two cases: nothing changed, or the change was merged into the step
    // on top, as in a drag.
    const uint64_t before = Model().GetUndoCount();
    Do(action);
    return Model().GetUndoCount() - before;
  }
  model::Model& Model() { return document.GetModel(); }
  MaterialId Id(const model::Material& material) { return MaterialIdOf(Model(), material); }

  MaterialScene scene;
  OpenDocumentState document;
  RecordingEditHost host;
  InputOutcome outcome;
  ActionState state;
};

TEST(PaintSettingsTest, AColourDropsTheMaterialAndAMaterialReplacesTheColour) {
  MaterialScene scene = BuildMaterialScene();
  PaintSettings paint;
  EXPECT_EQ(paint.GetColor(), (model::Color{0.25f, 0.55f, 0.85f, 1.0f}));

  paint.SetMaterial(scene.blue, std::nullopt);
  // The serial counts calls to SetMaterial, including the one below that clears the material;
  // SetColor leaves it at 1.
  EXPECT_EQ(paint.MaterialSerial(), 1u);
  EXPECT_EQ(paint.GetMaterial(), scene.blue);
  EXPECT_EQ(paint.StoredColor(), kBlue);

  ASSERT_TRUE(paint.SetColor(kRed).has_value());
  EXPECT_FALSE(paint.GetMaterial().has_value());
  EXPECT_EQ(paint.GetColor(), kRed);
  EXPECT_EQ(paint.MaterialSerial(), 1u);

  // The alpha is one float step above 1, about 1.00000012, so the range is checked without
  // tolerance.
  const document::TaskResult refused = paint.SetColor(model::Color{1, 0, 0, 1.0000001f});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), Error(document::DocumentError::kFailed, "Invalid paint color"));
  EXPECT_EQ(paint.GetColor(), kRed);

  // "No material" is no paint at all.
  paint.SetMaterial(std::nullopt, std::nullopt);
  EXPECT_EQ(paint.MaterialSerial(), 2u);
  EXPECT_FALSE(paint.GetColor().has_value());
  EXPECT_FALSE(paint.GetMaterial().has_value());
}

TEST(PaintSettingsTest, ADeletedMaterialLeavesItsLastColourAndItsSampleGoesWithIt) {
  MaterialScene scene = BuildMaterialScene();
  PaintSettings paint;
  paint.SetMaterial(scene.textured_red, model::TextureSample{.placement = kShifted});
  ASSERT_TRUE(paint.GetSampledPlacement().has_value());
  EXPECT_EQ(paint.GetSampledPlacement()->placement, kShifted);

  // The material is erased straight through the model and nothing here tells paint about it, so
  // paint has to find out when it is asked. It then answers with the colour it kept, without the
  // placement sampled along with the material.
  auto operation = scene.model.BeginOperation("Delete");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(scene.model.EraseMaterial(*operation, scene.textured_red).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  EXPECT_EQ(paint.GetColor(), kRed);
  EXPECT_FALSE(paint.GetMaterial().has_value());
  EXPECT_FALSE(paint.GetSampledPlacement().has_value());
}

TEST(PaintSettingsTest, APlainColourAdoptsTheFirstUntexturedMaterialOfThatColour) {
  MaterialScene scene = BuildMaterialScene();
  PaintSettings paint;
  ASSERT_TRUE(paint.SetColor(kRed).has_value());
  paint.AdoptMatchingMaterial(scene.model);
  EXPECT_EQ(paint.GetMaterial(), scene.red);
  // Adopting a match does not count as choosing a material: the serial stays at 0.
  EXPECT_EQ(paint.MaterialSerial(), 0u);
  // A live material is kept even when another matches.
  paint.SetMaterial(scene.second_red, std::nullopt);
  paint.AdoptMatchingMaterial(scene.model);
  EXPECT_EQ(paint.GetMaterial(), scene.second_red);

  ASSERT_TRUE(paint.SetColor(model::Color{0.5f, 0.5f, 0.5f, 1}).has_value());
  paint.AdoptMatchingMaterial(scene.model);
  EXPECT_FALSE(paint.GetMaterial().has_value());
}

TEST_F(MaterialHandlersTest, AMaterialMustBeALiveMaterialOfThisModel) {
  MaterialScene other = BuildMaterialScene();
  // Having no material passes this check. A material of another model is refused below, even
  // though that model was built by the same steps.
  EXPECT_TRUE(RequireMaterial(Model(), std::nullopt).has_value());
  EXPECT_TRUE(RequireMaterial(Model(), scene.red).has_value());
  ExpectError(RenameMaterialAction{MaterialIdOf(other.model, other.red), "Other"}, "Material is unavailable");
  // Blue is worn by the face in the group, so this also shows that a material in use can be
  // deleted and leaves the face without one. The old handle can still be turned into an id
  // afterwards; the refusal comes from the action.
  Do(DeleteMaterialAction{Id(scene.blue)});
  EXPECT_EQ(Model().GetUndoName(), "Delete material");
  EXPECT_FALSE(scene.grouped.GetMaterial().has_value());
  ExpectError(DeleteMaterialAction{Id(scene.blue)}, "Material is unavailable");
  ExpectError(SelectPaintMaterialAction{Id(scene.blue)}, "Material is unavailable");
}

TEST_F(MaterialHandlersTest, RenamingChecksTheNameAndSkipsTheSameName) {
  EXPECT_EQ(Steps(RenameMaterialAction{Id(scene.red), "Red"}), 0u);
  ExpectError(RenameMaterialAction{Id(scene.red), ""}, "Material name is empty");
  EXPECT_EQ(Steps(RenameMaterialAction{Id(scene.red), "Crimson"}), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Rename material");
  EXPECT_EQ(scene.red.GetName(), "Crimson");
  // One cancel for three calls: the unchanged name and the empty name leave a running gesture
  // alone.
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});
}

TEST_F(MaterialHandlersTest, AColourDragIsOneUndoStepAndThePaintColourFollowsIt) {
  state.paint.SetMaterial(scene.red, std::nullopt);
  // The last argument says whether the edit continues a drag. The first edit passes false and adds
  // a step; the next two pass true, move red to 0.8 and then 0.7, and fold into that step.
  EXPECT_EQ(Steps(EditMaterialColorAction{Id(scene.red), {0.9f, 0, 0, 1}, false}), 1u);
  EXPECT_EQ(Steps(EditMaterialColorAction{Id(scene.red), {0.8f, 0, 0, 1}, true}), 0u);
  EXPECT_EQ(Steps(EditMaterialColorAction{Id(scene.red), {0.7f, 0, 0, 1}, true}), 0u);
  EXPECT_EQ(Model().GetUndoName(), "Edit material color");
  EXPECT_EQ(state.paint.StoredColor(), (model::Color{0.7f, 0, 0, 1}));
  EXPECT_TRUE(outcome.model_changed);
  // Another material, or another change in between, starts a new step.
  EXPECT_EQ(Steps(EditMaterialColorAction{Id(scene.blue), {0, 0, 0.9f, 1}, true}), 1u);
  EXPECT_EQ(Steps(RenameMaterialAction{Id(scene.blue), "Navy"}), 1u);
  EXPECT_EQ(Steps(EditMaterialColorAction{Id(scene.blue), {0, 0, 0.8f, 1}, true}), 1u);

  // Four steps were added: the red drag, a blue edit, the rename and another blue edit. Three
  // undos take back the blue ones and leave red at 0.7; the fourth takes back the whole drag, from
  // 0.7 to 1 at once.
  ASSERT_TRUE(Model().Undo().has_value());
  ASSERT_TRUE(Model().Undo().has_value());
  ASSERT_TRUE(Model().Undo().has_value());
  EXPECT_EQ(scene.red.GetColor(), (model::Color{0.7f, 0, 0, 1}));
  ASSERT_TRUE(Model().Undo().has_value());
  EXPECT_EQ(scene.red.GetColor(), kRed);
  ExpectError(EditMaterialColorAction{Id(scene.red), {2, 0, 0, 1}, true}, "Invalid material color");
}

TEST_F(MaterialHandlersTest, AFinishDragIsOneUndoStepAndTheSameFinishAddsNone) {
  // 0.0 and 0.7 are the finish this material starts with, so nothing is added. The -0.0 on the
  // next line counts as within range, and the roughness going from 0.7 to 0.5 makes the step.
  EXPECT_EQ(Steps(EditMaterialFinishAction{Id(scene.red), 0.0, 0.7, false}), 0u);
  EXPECT_EQ(Steps(EditMaterialFinishAction{Id(scene.red), -0.0, 0.5, false}), 1u);
  EXPECT_EQ(Steps(EditMaterialFinishAction{Id(scene.red), 0.2, 0.5, true}), 0u);
  EXPECT_EQ(Steps(EditMaterialFinishAction{Id(scene.red), 0.3, 0.5, true}), 0u);
  EXPECT_EQ(Model().GetUndoName(), "Edit material finish");
  EXPECT_EQ(scene.red.GetFinish(), (model::MaterialFinish{0.3, 0.5}));
  EXPECT_FALSE(outcome.model_changed);
  // NaN compares false with both bounds, so a test for below 0 or above 1 would let it through; it
  // needs a case of its own.
  for (const double metallic : {1.0000001, std::numeric_limits<double>::quiet_NaN(), -0.1}) {
    ExpectError(EditMaterialFinishAction{Id(scene.red), metallic, 0.5, true}, "Metallic and roughness must be 0 to 1");
  }
}

TEST_F(MaterialHandlersTest, ATextureEditSetsWhatItGivesAndClearsAnAbsentTexture) {
  const std::vector<uint8_t> normal_map{7, 7};
  ASSERT_EQ(Steps(EditMaterialMapAction{Id(scene.textured_red), 2, normal_map}), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Set material map");

  MaterialMapImages maps;
  // Index 0 is the metallic map and index 2 the normal map. The other entries stay absent, which
  // means leave alone and not remove, so the normal map set above survives this edit.
  maps[0] = std::vector<uint8_t>{9};
  EXPECT_EQ(Steps(EditMaterialTextureAction{Id(scene.textured_red), std::nullopt, kRed, maps}), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Edit material texture");
  EXPECT_FALSE(scene.textured_red.HasTexture());
  ASSERT_TRUE(scene.textured_red.HasMap(model::MaterialMapKind::kMetallic));
  ASSERT_TRUE(scene.textured_red.HasMap(model::MaterialMapKind::kNormal));
  EXPECT_EQ(scene.textured_red.GetMap(model::MaterialMapKind::kNormal)->image, normal_map);

  // The same again changes nothing; an absent map is not compared.
  EXPECT_EQ(Steps(EditMaterialTextureAction{Id(scene.textured_red), std::nullopt, kRed, {}}), 0u);
  const MaterialTexture bricks{kBricks.image, kBricks.width, kBricks.height};
  EXPECT_EQ(Steps(EditMaterialTextureAction{Id(scene.textured_red), bricks, kBlue, {}}), 1u);
  EXPECT_TRUE(scene.textured_red.HasTexture());
  EXPECT_EQ(scene.textured_red.GetColor(), kBlue);

  // In this action an absent image means remove, unlike in the texture edit above; removing a map
  // that is not there adds no step.
  EXPECT_EQ(Steps(EditMaterialMapAction{Id(scene.textured_red), 2, std::nullopt}), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Remove material map");
  EXPECT_EQ(Steps(EditMaterialMapAction{Id(scene.textured_red), 2, std::nullopt}), 0u);
}

TEST_F(MaterialHandlersTest, AMapImageHoldsOneByteTo32MiB) {
  // The limit itself is allowed, and one byte more is refused.
  EXPECT_EQ(Steps(EditMaterialMapAction{Id(scene.red), 1, std::vector<uint8_t>(kMaxMaterialMapBytes, 1)}), 1u);
  ExpectError(EditMaterialMapAction{Id(scene.red), 1, std::vector<uint8_t>(kMaxMaterialMapBytes + 1, 1)},
              "Invalid material map image");
  // An image that is present but empty is an error, not a way to remove the map.
  ExpectError(EditMaterialMapAction{Id(scene.red), 1, std::vector<uint8_t>{}}, "Invalid material map image");
  MaterialMapImages maps;
  maps[3] = std::vector<uint8_t>{};
  ExpectError(EditMaterialTextureAction{Id(scene.red), std::nullopt, kRed, maps}, "Invalid material map image");
}

TEST_F(MaterialHandlersTest, ANewMaterialBecomesThePaintAndSelectsPaint) {
  // An empty result stands for success, so the host now accepts the tool.
  host.tool_result = {};
  CreateMaterialAction action{.name = "Oak", .color = {0.6f, 0.4f, 0.2f, 1}, .credit = "Photo by a friend"};
  action.maps[2] = std::vector<uint8_t>{4, 5};
  EXPECT_EQ(Steps(action), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Create material");
  const model::Material oak = Model().GetMaterials().back();
  EXPECT_EQ(oak.GetName(), "Oak");
  EXPECT_EQ(oak.GetPluginData("@credit"), "Photo by a friend");
  EXPECT_TRUE(oak.HasMap(model::MaterialMapKind::kNormal));
  EXPECT_EQ(state.paint.GetMaterial(), oak);
  EXPECT_EQ(host.selected_tools, std::vector{tools::ToolKind::kPaint});
  EXPECT_TRUE(outcome.model_changed);

  ExpectError(CreateMaterialAction{.name = ""}, "Material name cannot be empty");
  ExpectError(CreateMaterialAction{.name = "Bad", .color = {0, 0, 0, -1}}, "Invalid material color");
}

TEST_F(MaterialHandlersTest, ARefusedPaintToolStillReportsTheCreatedMaterial) {
  // The recording host refuses every tool by default.
  EXPECT_EQ(Steps(CreateMaterialAction{.name = "Oak", .color = kBlue}), 1u);
  EXPECT_EQ(Model().GetMaterials().back().GetName(), "Oak");
  EXPECT_EQ(state.paint.GetMaterial(), Model().GetMaterials().back());
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(MaterialHandlersTest, ChoosingPaintGoesThroughTheToolManager) {
  const document::TaskResult refused = Run(SelectPaintMaterialAction{Id(scene.blue)});
  EXPECT_FALSE(refused.has_value());
  EXPECT_FALSE(state.paint.GetMaterial().has_value());

  host.tool_result = {};
  Do(SelectPaintMaterialAction{Id(scene.blue)});
  EXPECT_EQ(state.paint.GetMaterial(), scene.blue);
  Do(PickPaintMaterialAction{});
  // The host also records requests it refuses, so the first kPaint is the refused attempt and the
  // second the accepted one.
  EXPECT_EQ(host.selected_tools,
            (std::vector{tools::ToolKind::kPaint, tools::ToolKind::kPaint, tools::ToolKind::kPickMaterial}));
}

TEST_F(MaterialHandlersTest, APaintColourCancelsOnlyThePaintToolsGesture) {
  ASSERT_TRUE(Run(SetPaintColorAction{kRed}, tools::ToolKind::kSelect).has_value());
  EXPECT_TRUE(host.cancels.empty());
  // The colour is set with either tool, but here the paint tool is current, so its gesture is
  // cancelled too.
  ASSERT_TRUE(Run(SetPaintColorAction{kBlue}, tools::ToolKind::kPaint).has_value());
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kFocusLost});
  EXPECT_EQ(state.paint.GetColor(), kBlue);
  ExpectError(SetPaintColorAction{model::Color{0, std::nanf(""), 0, 1}}, "Invalid paint color");
}

TEST_F(MaterialHandlersTest, RemovingUnusedMaterialsWithNoneUnusedDoesNothing) {
  // Three of the four materials: blue is used by the face inside the group, so the count has to
  // take in faces within definitions and not just those in the root.
  ASSERT_TRUE(Model().GetUnusedMaterials().size() == 3u);
  EXPECT_EQ(Steps(RemoveUnusedMaterialsAction{}), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Remove unused materials");
  EXPECT_EQ(Model().GetMaterials(), std::vector{scene.blue});
  EXPECT_EQ(Steps(RemoveUnusedMaterialsAction{}), 0u);
}

TEST_F(MaterialHandlersTest, ResettingATexturePositionNeedsAPlacementOfTheFaceInTheActiveContext) {
  // Both calls succeed without a step: plain has no placement to remove, and grouped has one but
  // lies inside the group while the root is the active context. The flag is read before the third
  // call, which sets it.
  EXPECT_EQ(Steps(ResetTexturePositionAction{scene.plain}), 0u);
  EXPECT_EQ(Steps(ResetTexturePositionAction{scene.grouped}), 0u);
  EXPECT_FALSE(outcome.changed);
  EXPECT_EQ(Steps(ResetTexturePositionAction{scene.placed}), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Reset Texture Position");
  EXPECT_FALSE(scene.placed.GetUvTransform().has_value());
  EXPECT_TRUE(outcome.changed);
}

}  // namespace
}  // namespace application::test
