// Tests of giving drawing elements a material: a chosen one, or one found or made for a plain colour.
#include <gtest/gtest.h>

#include <vector>

#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "PropertyTestModel.h"
#include "ValidModel.h"
#include "core/detail/ElementAttributes.h"

namespace model::test {
namespace {

// Reads the material from the stored record. An entity of a kind with no material slot and one
// whose slot is empty both give `nullopt`, so a test that must tell them apart cannot use this.
std::optional<EntityId> MaterialIdOf(const PropertyTestModel& fixture, const DrawingElement& element) {
  const detail::EntityRecord& record = (*fixture.model.GetState()).entities[element.GetId()];
  const detail::OptionalId* material = detail::MaterialSlot(record);
  return material != nullptr ? std::optional<EntityId>(*material) : std::nullopt;
}

TEST(SetMaterialTest, EdgesFacesAndContainersTakeAMaterialOrNone) {
  PropertyTestModel fixture = MakePropertyTestModel();
  // The inner face comes last on purpose: the undo at the end of the test reverts the last commit,
  // which is the one made for this element.
  const std::vector<DrawingElement> elements = {fixture.edge, fixture.face, fixture.group, fixture.inner_face};
  for (const DrawingElement& element : elements) {
    SCOPED_TRACE(element.GetId().GetValue());
    // Looked up per element because the change has to be noted in the context that holds the
    // element, and the inner face lies in a different one from the others.
    const uint64_t context = *fixture.State().FindOwnerContext(element.GetId());
    const ModelChangeSet changes =
        fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(element.SetMaterial(op, fixture.red)); });
    EXPECT_EQ(MaterialIdOf(fixture, element), fixture.red.GetId());
    // Compared without a mask, so any further kind of change noted for this context would fail the
    // test.
    EXPECT_EQ(changes.GetContextChangeKinds(context), ChangeCategory::kAppearance);

    auto operation = fixture.model.BeginOperation("Same");
    ASSERT_TRUE(operation.has_value());
    // Giving an element the material it already has must leave the operation empty. This has to be
    // checked before the steps below write to the same operation.
    ASSERT_TRUE(element.SetMaterial(*operation, fixture.red).has_value());
    EXPECT_FALSE(operation->HasChanges());
    // From here one operation removes the material, removes it again and then sets blue. The
    // second removal has nothing to do and must still succeed, and the last value is the one that
    // counts.
    ASSERT_TRUE(element.SetMaterial(*operation, std::nullopt).has_value());
    EXPECT_EQ(MaterialIdOf(fixture, element), std::nullopt);
    ASSERT_TRUE(element.SetMaterial(*operation, std::nullopt).has_value());
    ASSERT_TRUE(element.SetMaterial(*operation, fixture.blue).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    EXPECT_EQ(MaterialIdOf(fixture, element), fixture.blue.GetId());
  }
  ExpectValidModel(fixture.model);
  ASSERT_TRUE(fixture.model.Undo().has_value());
  // One undo takes back the whole last operation, so the face goes from blue to red and does not
  // stop at the state without a material in between.
  EXPECT_EQ(MaterialIdOf(fixture, fixture.inner_face), fixture.red.GetId());
}

TEST(SetMaterialTest, RefusesOtherElementsAndMaterialsOfOtherModels) {
  PropertyTestModel fixture = MakePropertyTestModel();
  // Built the same way as `fixture`, so its materials have the same ids. A check that looked at
  // the id alone would accept them.
  PropertyTestModel other = MakePropertyTestModel();
  // Blue is erased in a committed operation of its own, which leaves `fixture.blue` as a handle to
  // something no longer in the model when the refusals are tested.
  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(fixture.model.EraseMaterial(op, fixture.blue)); });
  // This handle refers to the right model but was not obtained from `BeginOperation`, and it is
  // used while no operation is open.
  const ModelOperation inactive(fixture.model.GetState(), 0);
  ExpectError(fixture.face.SetMaterial(inactive, fixture.red), ModelError::kInvalidState, "invalid paint operation");

  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  const StateSnapshot before = Snapshot(fixture.State());
  const DrawingElement vertex(fixture.model.GetState(), fixture.edge.GetStart().GetId(), EntityType::kVertex);
  for (const DrawingElement& element :
       {DrawingElement(fixture.guide), DrawingElement(fixture.text), *fixture.definition.AsDrawingElement(), vertex}) {
    SCOPED_TRACE(element.GetId().GetValue());
    // The operation and the material are both good, so the refusal can only come from the kind of
    // element.
    ExpectError(element.SetMaterial(*operation, fixture.red), ModelError::kInvalidEntity,
                "painting requires a face, edge or container");
  }
  // The other model has a material under the same id; an erased material and a layer are no materials here.
  for (const Material& material :
       {other.red, fixture.blue, Material(fixture.model.GetState(), fixture.first_layer.GetId())}) {
    SCOPED_TRACE(material.GetId().GetValue());
    ExpectError(fixture.face.SetMaterial(*operation, material), ModelError::kInvalidEntity,
                "material must belong to this model");
  }
  // A single snapshot covers all the refusals above. It is compared while the operation is open,
  // so a write by any of them would still show.
  EXPECT_EQ(FirstDifference(before, Snapshot(fixture.State())), "");
  EXPECT_FALSE(operation->HasChanges());
}

TEST(PaintTest, AColourReusesTheLowestMaterialOfThatColourOrMakesOne) {
  PropertyTestModel fixture = MakePropertyTestModel();
  const Color green{0, 1, 0, 1};
  // A new entity gets the count of entities as its id, so the material made by the first `Paint`
  // can be found below by this number. That holds only while `Paint` adds nothing else ahead of
  // it.
  const uint64_t first_new_id = fixture.State().entities.Count();
  const ModelChangeSet changes = fixture.Commit([&](const ModelOperation& op) {
    ASSERT_TRUE(fixture.face.Paint(op, green).has_value());
    // The second and third paint must find the material that the first one made within the same,
    // still uncommitted operation.
    ASSERT_TRUE(fixture.inner_face.Paint(op, green).has_value());
    ASSERT_TRUE(fixture.group.Paint(op, green).has_value());
  });
  const Material paint(fixture.model.GetState(), EntityId(first_new_id));
  // The fixture starts with two materials, so three means that exactly one was added.
  EXPECT_EQ(fixture.model.GetMaterials().size(), 3u) << "one material for all three";
  ASSERT_TRUE(paint.IsValid());
  EXPECT_EQ(paint.GetName(), "Paint");
  EXPECT_EQ(paint.GetColor(), green);
  EXPECT_FALSE(paint.HasTexture());
  EXPECT_FALSE(paint.HasPbrProperties());
  for (const DrawingElement& element :
       {DrawingElement(fixture.face), DrawingElement(fixture.inner_face), DrawingElement(fixture.group)}) {
    EXPECT_EQ(MaterialIdOf(fixture, element), paint.GetId());
  }
  // The elements lie in two contexts, and the change must be noted in both although they share one
  // material.
  EXPECT_TRUE(HasAny(changes.GetContextChangeKinds(0), ChangeCategory::kAppearance));
  EXPECT_TRUE(HasAny(changes.GetContextChangeKinds(PropertyTestModel::kInnerContext), ChangeCategory::kAppearance));
  ExpectValidModel(fixture.model);

  // Name, texture and finish are not compared, and of two materials of one colour the lower id wins.
  fixture.Commit([&](const ModelOperation& op) {
    // After this step two materials have blue's colour: the old one, now with a texture, and a new
    // one with a higher id. Painting must still choose the old one.
    ASSERT_TRUE(fixture.blue.SetTexture(op, ImageTexture{{1, 2, 3}, 1.0, 1.0}).has_value());
    ASSERT_TRUE(fixture.model.CreateMaterial(op, "Also blue", fixture.blue.GetColor(), std::nullopt).has_value());
  });
  fixture.Commit(
      [&](const ModelOperation& op) { ASSERT_TRUE(fixture.face.Paint(op, fixture.blue.GetColor()).has_value()); });
  EXPECT_EQ(MaterialIdOf(fixture, fixture.face), fixture.blue.GetId());

  // Three commits are undone in turn: painting with blue, adding the texture and the second blue
  // material, and the first green paint. The last undo also removes the material made for green.
  ASSERT_TRUE(fixture.model.Undo().has_value());
  ASSERT_TRUE(fixture.model.Undo().has_value());
  ASSERT_TRUE(fixture.model.Undo().has_value());
  EXPECT_FALSE(paint.IsValid());
  EXPECT_EQ(MaterialIdOf(fixture, fixture.face), std::nullopt);
  EXPECT_EQ(fixture.model.GetMaterials().size(), 2u);
}

TEST(PaintTest, NothingIsWrittenWhenTheElementAlreadyShowsTheColourOrHasNoMaterialToRemove) {
  PropertyTestModel fixture = MakePropertyTestModel();
  Material later_red = fixture.red;
  fixture.Commit([&](const ModelOperation& op) {
    // Created after `red` with the same colour, so it has the higher id. A plain search by colour
    // would find `red` first.
    auto created = fixture.model.CreateMaterial(op, "Later red", fixture.red.GetColor(), std::nullopt);
    ASSERT_TRUE(created.has_value());
    later_red = *created;
    ASSERT_TRUE(fixture.face.SetMaterial(op, later_red).has_value());
  });
  auto operation = fixture.model.BeginOperation("Unchanged");
  ASSERT_TRUE(operation.has_value());
  // The face keeps its own material of that colour, though a lower id has the same colour.
  ASSERT_TRUE(fixture.face.Paint(*operation, fixture.red.GetColor()).has_value());
  // The group has no material at this point, so removing one has nothing to write.
  ASSERT_TRUE(fixture.group.Paint(*operation, std::nullopt).has_value());
  EXPECT_TRUE(fixture.State().history.active->changes.IsEmpty());
  EXPECT_EQ(MaterialIdOf(fixture, fixture.face), later_red.GetId());

  // Removing the face's material clears the reference alone. The material may be in use elsewhere,
  // so it is not erased with it.
  ASSERT_TRUE(fixture.face.Paint(*operation, std::nullopt).has_value());
  EXPECT_EQ(MaterialIdOf(fixture, fixture.face), std::nullopt);
  EXPECT_TRUE(later_red.IsValid()) << "the material stays in the model";
}

TEST(PaintTest, RefusesEdgesAndColoursOutOfRangeBeforeLookingForAMaterial) {
  PropertyTestModel fixture = MakePropertyTestModel();
  const ModelOperation inactive(fixture.model.GetState(), 0);
  ExpectError(fixture.face.Paint(inactive, Color{}), ModelError::kInvalidState, "invalid paint operation");
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  const StateSnapshot before = Snapshot(fixture.State());
  // An edge is refused here although `SetMaterial` accepts one: painting by colour covers a
  // narrower set of elements.
  for (const DrawingElement& element : {DrawingElement(fixture.edge), DrawingElement(fixture.guide)}) {
    ExpectError(element.Paint(*operation, Color{}), ModelError::kInvalidEntity,
                "painting requires a face or container");
  }
  // Each colour breaks the range in one channel: red above 1, an alpha that is not a number, green
  // below 0. A NaN fails every ordered comparison, so a test for values below 0 or above 1 would
  // miss it.
  for (const Color& color : {Color{1.5f, 0, 0, 1}, Color{0, 0, 0, kNaNChannel}, Color{0, -0.5f, 0, 1}}) {
    ExpectError(fixture.face.Paint(*operation, color), ModelError::kInvalidState,
                "paint color must be finite and normalized");
  }
  EXPECT_EQ(FirstDifference(before, Snapshot(fixture.State())), "");
  EXPECT_FALSE(operation->HasChanges());
}

}  // namespace
}  // namespace model::test
