// Tests of the edits on handles: edge flags, face reversal, texture placement and plugin data on entities.
#include <gtest/gtest.h>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "core/detail/ModelState.h"

namespace model {
namespace {

using test::ExpectError;
using test::P3;
using test::V3;

// A textured face, a plain face with an edge shared by nothing else, a group and a material.
struct Fixture {
  // The handles below are made by the builder and reach the state this model holds, so the model
  // has to live as long as they are used.
  Model model;
  Face textured;
  Face plain;
  Edge edge;
  Group group;
  ComponentDefinition definition;
  Material material;
  Vertex vertex;
};

Fixture MakeFixture() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Material material = b.AddMaterial("Tiles", {}, ImageTexture{{1}, 2.0, 0.5});
  const Face textured = test::AddPolygonFace(b, root, {test::Square(0, 0, 1)}, material);
  // A 2 by 2 square with a 1 by 1 hole, so its area is 4 - 1 = 3. Having two loops lets the
  // reversal test check an outer loop and a hole together.
  const Face plain = test::AddPolygonFace(b, root, {test::Square(5, 0, 2), test::Square(5.5, 0.5, 1)});
  const ComponentDefinition definition = b.AddComponentDefinition("d");
  const Group group = b.AddGroup(root, "g", definition, {}, std::nullopt, false);
  const Vertex vertex = b.AddVertex(root, {9, 9, 9});
  auto model = b.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  const Edge edge = plain.GetOuterLoop().GetEdgeUses()[0].GetEdge();
  // Moving the Model does not disturb the handles: they refer to the state behind it, not to the
  // Model object.
  return {std::move(*model), textured, plain, edge, group, definition, material, vertex};
}

// Returns a reference into the open operation's changes, so it needs an active operation, and a
// test that compares before and after has to copy the journal first.
const detail::Journal& ActiveJournal(const Model& model) {
  return model.GetState()->history.active->changes;
}

TEST(EditedHandlesTest, EdgeFlagsChangeOnceAndUndo) {
  Fixture f = MakeFixture();
  ExpectError(f.edge.SetSmooth(ModelOperation({}, 0), true), 4, "edge softening requires the active operation");
  auto operation = f.model.BeginOperation("Soften");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(f.edge.SetSoft(*operation, true).has_value());
  const detail::Journal once = ActiveJournal(f.model);
  // Setting the value the edge already has must add no record, so the journal copied above and the
  // current one have the same size.
  ASSERT_TRUE(f.edge.SetSoft(*operation, true).has_value());
  EXPECT_EQ(ActiveJournal(f.model).records.Size(), once.records.Size());
  ASSERT_TRUE(f.edge.SetSmooth(*operation, true).has_value());
  EXPECT_TRUE(f.edge.IsSoft());
  EXPECT_TRUE(f.edge.IsSmooth());
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  EXPECT_TRUE(HasAny(changes->GetChangeKinds(), ChangeCategory::kVisibility));
  ASSERT_TRUE(f.model.Undo().has_value());
  EXPECT_FALSE(f.edge.IsSoft());
  EXPECT_FALSE(f.edge.IsSmooth());

  // An edge erased earlier in the same operation.
  auto erase = f.model.BeginOperation("Erase");
  ASSERT_TRUE(erase.has_value());
  {
    // Deletes the edge beneath its handle, inside the open operation. The block ends the writer
    // before the handle is used again.
    detail::MutationWriter writer(*f.model.GetState());
    writer.Delete(f.edge.GetId());
    writer.Finish();
  }
  ExpectError(f.edge.SetSoft(*erase, true), 0, "edge is deleted");
}

TEST(EditedHandlesTest, ReversingFlipsLoopsAndCarriesTheTexture) {
  Fixture f = MakeFixture();
  // Lies off the diagonal of the unit square, so a swapped or mirrored axis would change its
  // coordinates. The 2 by 0.5 texture gives (0.25 / 2, 0.75 / 0.5) = (0.125, 1.5).
  const P3 probe{0.25, 0.75, 0};
  const auto uv_before = f.textured.GetTextureCoordinates(probe);
  const std::vector<EntityId> loops_before = {f.plain.GetLoops()[0].GetId(), f.plain.GetLoops()[1].GetId()};
  std::vector<bool> flags_before;
  // Flags are gathered loop by loop, outer loop first, so the later comparison also relies on the
  // loops keeping their order.
  for (const Loop& loop : f.plain.GetLoops()) {
    for (const EdgeUse& use : loop.GetEdgeUses()) flags_before.push_back(use.IsReversed());
  }
  auto operation = f.model.BeginOperation("Reverse");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(f.textured.Reverse(*operation).has_value());
  ASSERT_TRUE(f.plain.Reverse(*operation).has_value());

  EXPECT_EQ(f.textured.GetNormal(), (V3{0, 0, -1}));
  // The reversed face has to store a placement, since the flipped normal changes the default
  // projection, while the same point must keep the same texture coordinates.
  ASSERT_TRUE(f.textured.GetUvTransform().has_value());
  const auto uv_after = f.textured.GetTextureCoordinates(probe);
  EXPECT_NEAR(uv_after.x, uv_before.x, 1e-9);
  EXPECT_NEAR(uv_after.y, uv_before.y, 1e-9);
  // Untextured without a placement: nothing to carry.
  EXPECT_FALSE(f.plain.GetUvTransform().has_value());
  EXPECT_EQ(f.plain.GetLoops()[0].GetId(), loops_before[0]);
  EXPECT_EQ(f.plain.GetLoops()[1].GetId(), loops_before[1]);
  // Each loop lists its uses in the opposite order now, each with its flag toggled.
  std::vector<bool> flags_after;
  for (const Loop& loop : f.plain.GetLoops()) {
    const auto uses = loop.GetEdgeUses();
    // Undoes the expected change while reading: flags a, b, c, d become !d, !c, !b, !a, and
    // walking them backwards with each negated gives a, b, c, d again.
    for (auto it = uses.rbegin(); it != uses.rend(); ++it) flags_after.push_back(!it->IsReversed());
  }
  EXPECT_EQ(flags_after, flags_before);
  EXPECT_EQ(f.plain.GetNormal(), (V3{0, 0, -1}));
  EXPECT_DOUBLE_EQ(f.plain.GetArea({}), 3.0);

  // Reversing again brings the default projection back.
  ASSERT_TRUE(f.textured.Reverse(*operation).has_value());
  // A placement that comes out equal to the default must be cleared, not kept as a stored
  // identity.
  EXPECT_FALSE(f.textured.GetUvTransform().has_value());
  EXPECT_EQ(f.textured.GetNormal(), (V3{0, 0, 1}));
  operation->Abort();
}

// The edits touch two faces, a group and an edge in one operation, so one undo must take all five
// back and one redo must bring them all again.
TEST(EditedHandlesTest, UndoOfEditsRestoresEveryRecord) {
  Fixture f = MakeFixture();
  const test::StateSnapshot before = test::Snapshot(*f.model.GetState());
  auto operation = f.model.BeginOperation("Everything");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(f.textured.Reverse(*operation).has_value());
  ASSERT_TRUE(f.plain.SetUvTransform(*operation, UvTransform{1, 0, 0, 0, 2, 0, 0, 0, 1}).has_value());
  ASSERT_TRUE(f.plain.SetGeometryPluginData(*operation, "p", "x").has_value());
  ASSERT_TRUE(f.group.SetPluginData(*operation, "p", "y").has_value());
  ASSERT_TRUE(f.edge.SetSoft(*operation, true).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  const test::StateSnapshot after = test::Snapshot(*f.model.GetState());
  ASSERT_TRUE(f.model.Undo().has_value());
  EXPECT_TRUE(test::Snapshot(*f.model.GetState()) == before);
  ASSERT_TRUE(f.model.Redo().has_value());
  EXPECT_TRUE(test::Snapshot(*f.model.GetState()) == after);
}

TEST(EditedHandlesTest, PlacementIsStoredOnlyWhenUsableAndNew) {
  Fixture f = MakeFixture();
  auto operation = f.model.BeginOperation("Place");
  ASSERT_TRUE(operation.has_value());
  // Its determinant is 2 * 2 * 1 = 4, so this placement is invertible and accepted.
  const UvTransform placement{2, 0, 0, 0, 2, 0, 1, 1, 1};
  ExpectError(f.plain.SetUvTransform(*operation, UvTransform{1, 0, 0, 0, NAN, 0, 0, 0, 1}), 2,
              "texture placement must be finite and invertible");
  // Singular: the second row is twice the first, and 1 * 4 - 2 * 2 = 0.
  ExpectError(f.plain.SetUvTransform(*operation, UvTransform{1, 2, 0, 2, 4, 0, 0, 0, 1}), 2,
              "texture placement must be finite and invertible");
  // A refused placement must leave no trace in the journal, or undo would have something to
  // restore.
  EXPECT_TRUE(ActiveJournal(f.model).IsEmpty());
  // No placement on a face without one records nothing.
  ASSERT_TRUE(f.plain.SetUvTransform(*operation, std::nullopt).has_value());
  EXPECT_TRUE(ActiveJournal(f.model).IsEmpty());
  ASSERT_TRUE(f.plain.SetUvTransform(*operation, placement).has_value());
  const detail::Journal after_first = ActiveJournal(f.model);
  ASSERT_TRUE(f.plain.SetUvTransform(*operation, placement).has_value());
  EXPECT_EQ(ActiveJournal(f.model).records.Size(), after_first.records.Size());
  EXPECT_EQ(f.plain.GetUvTransform(), placement);
  // An identity passed here stays stored as given.
  ASSERT_TRUE(f.plain.SetUvTransform(*operation, UvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1}).has_value());
  // Differs from Reverse and PositionTexture, which leave no stored placement when the result is
  // the default projection.
  EXPECT_TRUE(f.plain.GetUvTransform().has_value());
  ASSERT_TRUE(f.plain.SetUvTransform(*operation, std::nullopt).has_value());
  EXPECT_FALSE(f.plain.GetUvTransform().has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  ExpectError(f.plain.SetUvTransform(*operation, placement), 4, "texture placement requires the active operation");
  ExpectError(f.plain.Reverse(*operation), 4, "reversing a face requires the active operation");
}

TEST(EditedHandlesTest, PinsPlaceTheTextureInRepeatsOfTheImage) {
  Fixture f = MakeFixture();
  // The texture is 2 by 0.5 metres: uv (0.5, 2) lies at (1, 1) under the default projection.
  const std::vector<TexturePin> moved = {{{0, 0, 0}, {0.25, 0}}};
  // Both pins state what the default projection gives anyway, (1 / 2, 1 / 0.5) = (0.5, 2) for the
  // second, so they amount to no placement at all.
  const std::vector<TexturePin> identity = {{{0, 0, 0}, {0, 0}}, {{1, 1, 0}, {0.5, 2}}};
  ExpectError(f.textured.PositionTexture(ModelOperation({}, 0), moved), 4,
              "texture placement requires the active operation");
  auto operation = f.model.BeginOperation("Position");
  ASSERT_TRUE(operation.has_value());
  // One pin fixes one point: the origin now shows u = 0.25, a quarter of the image, which is 0.5
  // metres along its 2 metre width.
  ASSERT_TRUE(f.textured.PositionTexture(*operation, moved).has_value());
  const auto uv = f.textured.GetTextureCoordinates({0, 0, 0});
  EXPECT_NEAR(uv.x, 0.25, 1e-9);
  EXPECT_NEAR(uv.y, 0, 1e-9);
  ASSERT_TRUE(f.textured.PositionTexture(*operation, identity).has_value());
  EXPECT_FALSE(f.textured.GetUvTransform().has_value());
  ExpectError(f.textured.PositionTexture(*operation, {}), 2, "texture placement takes one to four pins");
  operation->Abort();
}

TEST(EditedHandlesTest, PinsNeedAFaceWithANormal) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  // Three points on one line span no area, so the face has no normal to place a texture against.
  const Face flat = test::AddPolygonFace(b, root, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
  // Takes the builder's state as it stands, without calling Build, so the flat face reaches the
  // operation below.
  Model model = Model::Adopt(root.GetState().lock());
  auto operation = model.BeginOperation("Position");
  ASSERT_TRUE(operation.has_value());
  const std::vector<TexturePin> pins = {{{0, 0, 0}, {0, 0}}};
  ExpectError(flat.PositionTexture(*operation, pins), 1, "texture placement requires a valid face");
  ExpectError(Face(root.GetState(), EntityId(0)).PositionTexture(*operation, pins), 1,
              "texture placement requires a valid face");
}

TEST(EditedHandlesTest, GeometryPluginDataIsReplacedWholeAndNeverLeftEmpty) {
  Fixture f = MakeFixture();
  auto operation = f.model.BeginOperation("Data");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(f.plain.SetGeometryPluginData(*operation, "p", "1234").has_value());
  // Shares the map stored by the first set. The size check further down would read 2 if adding q
  // changed this map in place, so an edit has to build a new map.
  const detail::SharedPluginData first =
      f.model.GetState()->entities[f.plain.GetId()].payload.Get<detail::FaceRecord>().attributes->plugin_data;
  const detail::Journal after_set = ActiveJournal(f.model);
  ASSERT_TRUE(f.plain.SetGeometryPluginData(*operation, "p", "1234").has_value());
  EXPECT_EQ(ActiveJournal(f.model).records.Size(), after_set.records.Size());
  ASSERT_TRUE(f.plain.SetGeometryPluginData(*operation, "q", "").has_value());
  EXPECT_EQ(first->size(), 1u);  // the earlier map is untouched
  EXPECT_EQ(f.plain.GetPluginData("q"), "");
  ASSERT_TRUE(f.edge.SetGeometryPluginData(*operation, "p", "e").has_value());
  EXPECT_EQ(f.edge.GetAllPluginData().at("p"), "e");
  // Passing nullopt removes an entry. Once the last one is gone the pointer must be null, so a
  // face without data has one form and not also an empty map.
  ASSERT_TRUE(f.plain.SetGeometryPluginData(*operation, "p", std::nullopt).has_value());
  ASSERT_TRUE(f.plain.SetGeometryPluginData(*operation, "q", std::nullopt).has_value());
  EXPECT_EQ(f.model.GetState()->entities[f.plain.GetId()].payload.Get<detail::FaceRecord>().attributes->plugin_data,
            nullptr);
  EXPECT_TRUE(f.plain.GetAllPluginData().empty());

  ExpectError(f.plain.SetGeometryPluginData(*operation, "", "x"), 4, "plugin data needs a plugin id");
  // Vertices and loops offer the same call but cannot hold the data, so they are refused at run
  // time by their kind.
  ExpectError(f.vertex.SetGeometryPluginData(*operation, "p", "x"), 4, "only faces and edges hold this plugin data");
  ExpectError(f.plain.GetOuterLoop().SetGeometryPluginData(*operation, "p", "x"), 4,
              "only faces and edges hold this plugin data");
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  EXPECT_TRUE(HasAny(changes->GetChangeKinds(), ChangeCategory::kMetadata));
  // Counts the characters of the values still stored: the face's "1234" was removed, and the
  // edge's "e" leaves 1.
  EXPECT_EQ(f.model.GetState()->plugin_data_tally.at("p"), 1u);
  ExpectError(f.plain.SetGeometryPluginData(*operation, "p", "x"), 4, "invalid plugin data operation");
}

TEST(EditedHandlesTest, EntityPluginDataOnContainersDefinitionsAndMaterials) {
  Fixture f = MakeFixture();
  auto operation = f.model.BeginOperation("Data");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(f.group.SetPluginData(*operation, "p", "0123456789").has_value());
  ASSERT_TRUE(f.definition.SetPluginData(*operation, "p", "abcde").has_value());
  ASSERT_TRUE(f.material.SetPluginData(*operation, "p", "xyz").has_value());
  ExpectError(f.plain.SetPluginData(*operation, "p", "x"), 4,
              "only groups, components, definitions and materials hold plugin data");
  ExpectError(f.group.SetPluginData(*operation, "", "x"), 4, "plugin data needs a plugin id");
  const auto& group_data =
      f.model.GetState()->entities[f.group.GetId()].payload.Get<detail::ContainerRecord>().plugin_data;
  EXPECT_EQ(group_data.at("p"), "0123456789");
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  // The group stands in the root context, so its change is reported under context 0.
  EXPECT_TRUE(HasAny(changes->GetContextChangeKinds(0), ChangeCategory::kMetadata));
  // The values under p add up across their holders: 10 characters on the group, 5 on the
  // definition and 3 on the material.
  EXPECT_EQ(f.model.GetState()->plugin_data_tally.at("p"), 18u);
  ASSERT_TRUE(f.model.Undo().has_value());
  // The key itself has to go, not stay behind with a count of 0.
  EXPECT_FALSE(f.model.GetState()->plugin_data_tally.contains("p"));
  ExpectError(f.group.SetPluginData(*operation, "p", "x"), 4, "invalid plugin data operation");
}

TEST(EditedHandlesTest, ContainerOutsideALiveContextHoldsNoPluginData) {
  ModelBuilder b;
  const ComponentDefinition outer = b.AddComponentDefinition("outer");
  const ComponentDefinition inner = b.AddComponentDefinition("inner");
  // Context 1 holds the contents of outer, the first definition added, so nested lies one level
  // below the root.
  const Group nested = b.AddGroup(Entities(b.RootEntities().GetState(), 1), "g", inner, {}, std::nullopt, false);
  b.AddGroup(b.RootEntities(), "o", outer, {}, std::nullopt, false);
  auto model = b.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  // Set directly, without an edit, so the group's record stays while the context that holds it
  // stops being live.
  model->GetState()->contexts[1].live = false;
  auto operation = model->BeginOperation("Data");
  ASSERT_TRUE(operation.has_value());
  ExpectError(nested.SetPluginData(*operation, "p", "x"), 0, "container has no parent context");
}

}  // namespace
}  // namespace model
