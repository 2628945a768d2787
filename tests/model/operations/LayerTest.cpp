// Tests of layers: the handle's reads and edits, the elements on a layer, creating and erasing layers, and the
// hidden flag and layer of drawing elements.
#include <gtest/gtest.h>

#include <vector>

#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "PropertyTestModel.h"
#include "ValidModel.h"
#include "operations/detail/LayerElements.h"

namespace model::test {
namespace {

// Every handle of the fixture that can be hidden and put on a layer.
std::vector<DrawingElement> LayeredElements(const PropertyTestModel& fixture) {
  // Definitions and vertices are left out because SetHidden and SetLayer refuse them. The inner
  // face is the only one of these outside the root context, so tests that use the whole list cover
  // two contexts.
  return {fixture.edge,  fixture.face, fixture.group,     fixture.inner_face,
          fixture.guide, fixture.text, fixture.dimension, fixture.section_plane};
}

// Moves all the elements in one commit, so a single undo would take the whole move back. The
// ASSERT leaves only the lambda, not the test that calls this.
void PutOnLayer(PropertyTestModel& fixture, const std::vector<DrawingElement>& elements, const Layer& layer) {
  fixture.Commit([&](const ModelOperation& op) {
    for (const DrawingElement& element : elements) ASSERT_TRUE(element.SetLayer(op, layer).has_value());
  });
}

TEST(LayerEditTest, RefusalsComeInOrderAndChangeNothing) {
  PropertyTestModel fixture = MakePropertyTestModel();
  // Erasing the second layer first leaves a handle to a layer that is no longer live.
  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(fixture.model.EraseLayer(op, fixture.second_layer)); });
  // An operation handle made by hand with 0, which the edits below treat as not active.
  const ModelOperation inactive(fixture.model.GetState(), 0);
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  // Taken after the operation has begun, so that the comparison at the end covers nothing but the
  // refused calls.
  const StateSnapshot before = Snapshot(fixture.State());
  // The second layer is erased and the colour's red of 2 is out of range, yet each call reports
  // the operation. The operation is therefore checked before the layer and the value.
  for (const Layer* layer : {&fixture.first_layer, &fixture.second_layer}) {
    ExpectError(layer->SetName(inactive, "x"), ModelError::kInvalidState, "invalid layer operation");
    ExpectError(layer->SetColor(inactive, {2, 0, 0, 1}), ModelError::kInvalidState, "invalid layer operation");
    ExpectError(layer->SetVisible(inactive, false), ModelError::kInvalidState, "invalid layer operation");
  }
  ExpectError(fixture.second_layer.SetName(*operation, "x"), ModelError::kInvalidEntity, "invalid layer");
  // Both the layer and the colour are bad here, and the layer is the one reported, so it is
  // checked before the colour.
  ExpectError(fixture.second_layer.SetColor(*operation, {2, 0, 0, 1}), ModelError::kInvalidEntity, "invalid layer");
  ExpectError(fixture.second_layer.SetVisible(*operation, false), ModelError::kInvalidEntity, "invalid layer");
  // The id is live but belongs to a material, so being live is not enough: the record has to be a
  // layer.
  ExpectError(Layer(fixture.model.GetState(), fixture.red.GetId()).SetName(*operation, "x"), ModelError::kInvalidEntity,
              "invalid layer");
  // Each colour breaks one channel: red above 1, green below 0, blue not a number, alpha above 1.
  // Together they show that no channel goes unchecked, alpha included.
  const Color refused[] = {{1.5f, 0, 0, 1}, {0, -0.25f, 0, 1}, {0, 0, kNaNChannel, 1}, {0, 0, 0, 1.5f}};
  for (const Color& color : refused) {
    ExpectError(fixture.first_layer.SetColor(*operation, color), ModelError::kInvalidState,
                "layer color must be finite and normalized");
  }
  EXPECT_EQ(FirstDifference(before, Snapshot(fixture.State())), "");
  EXPECT_FALSE(operation->HasChanges());
}

TEST(LayerEditTest, StoresAnyNameAndATransparentColourAndSkipsHeldValues) {
  PropertyTestModel fixture = MakePropertyTestModel();
  const Layer& layer = fixture.first_layer;
  const ModelChangeSet changes = fixture.Commit([&](const ModelOperation& op) {
    ASSERT_TRUE(layer.SetName(op, "Second").has_value());
    // Alpha 0 is within range. So is -0.0f, which is not less than 0, and it compares equal to
    // 0.0f; that is why setting {1, 0, 0, 0} further down counts as no change.
    ASSERT_TRUE(layer.SetColor(op, {1, 0, -0.0f, 0}).has_value());
  });
  EXPECT_EQ(layer.GetName(), "Second");
  EXPECT_EQ(layer.GetColor(), (Color{1, 0, 0, 0}));
  // The kinds must equal metadata exactly, so a rename or a new colour may not be reported as a
  // visibility change.
  EXPECT_EQ(changes.GetChangeKinds(), ChangeCategory::kMetadata);
  EXPECT_TRUE(changes.GetChangedContextIndices().empty()) << "a layer belongs to no context";

  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(layer.SetName(op, "").has_value()); });
  EXPECT_EQ(layer.GetName(), "");

  auto operation = fixture.model.BeginOperation("Unchanged");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(layer.SetName(*operation, "").has_value());
  ASSERT_TRUE(layer.SetColor(*operation, {1, 0, 0, 0}).has_value());
  ASSERT_TRUE(layer.SetVisible(*operation, true).has_value());
  // Reads the change record of the operation while it is still open, so noting a value the layer
  // already holds would show here without a commit.
  EXPECT_TRUE(fixture.State().history.active->changes.IsEmpty());
  EXPECT_FALSE(operation->HasChanges());
}

TEST(LayerEditTest, HidingALayerNotesVisibilityWhereItsElementsLie) {
  PropertyTestModel fixture = MakePropertyTestModel();
  // One element lies in the root and one in the inner context, so hiding the layer has to report
  // both contexts.
  PutOnLayer(fixture, {fixture.edge, fixture.inner_face}, fixture.first_layer);

  const ModelChangeSet hidden = fixture.Commit(
      [&](const ModelOperation& op) { ASSERT_TRUE(fixture.first_layer.SetVisible(op, false).has_value()); });
  EXPECT_FALSE(fixture.first_layer.IsVisible());
  // An element's IsVisible also takes in its layer: nothing here calls SetHidden on the edge or
  // the inner face, and both go out of view. The face was not put on the layer and stays visible.
  EXPECT_FALSE(fixture.edge.IsVisible());
  EXPECT_FALSE(fixture.inner_face.IsVisible());
  EXPECT_TRUE(fixture.face.IsVisible());
  EXPECT_EQ(std::vector<uint64_t>(hidden.GetChangedContextIndices().begin(), hidden.GetChangedContextIndices().end()),
            (std::vector<uint64_t>{0, PropertyTestModel::kInnerContext}));
  // Only visibility is expected for the context, while the change to the layer itself counts as
  // metadata, as the empty layer below shows.
  EXPECT_EQ(hidden.GetContextChangeKinds(0), ChangeCategory::kVisibility);
  EXPECT_EQ(hidden.GetContextChangeKinds(PropertyTestModel::kInnerContext), ChangeCategory::kVisibility);

  // With no elements on the layer there is no context to report, so hiding it leaves only the
  // metadata change.
  const ModelChangeSet empty = fixture.Commit(
      [&](const ModelOperation& op) { ASSERT_TRUE(fixture.second_layer.SetVisible(op, false).has_value()); });
  EXPECT_TRUE(empty.GetChangedContextIndices().empty());
  EXPECT_EQ(empty.GetChangeKinds(), ChangeCategory::kMetadata);

  // The first undo shows the second layer again and the second undo the first layer. The commit
  // that put the elements on the layer stays, so the edge is visible while still on it.
  ASSERT_TRUE(fixture.model.Undo().has_value());
  ASSERT_TRUE(fixture.model.Undo().has_value());
  EXPECT_TRUE(fixture.first_layer.IsVisible());
  EXPECT_TRUE(fixture.edge.IsVisible());
}

TEST(CollectLayerElementsTest, ListsElementsByContextThenElementGuideAndAnnotationLists) {
  PropertyTestModel fixture = MakePropertyTestModel();
  // Put on the layer out of list order; the collection follows the lists.
  PutOnLayer(fixture,
             {fixture.inner_face, fixture.section_plane, fixture.text, fixture.guide, fixture.group, fixture.face,
              fixture.edge, fixture.dimension},
             fixture.first_layer);
  const detail::LayerElements found = detail::CollectLayerElements(fixture.State(), fixture.first_layer.GetId());
  // The root comes first with its elements (edge, face, group), then its guide, then its
  // annotations (text, dimension, section plane). The inner face comes last although it is a face,
  // because contexts are walked one after the other.
  const std::vector<EntityId> expected = {
      fixture.edge.GetId(), fixture.face.GetId(),      fixture.group.GetId(),         fixture.guide.GetId(),
      fixture.text.GetId(), fixture.dimension.GetId(), fixture.section_plane.GetId(), fixture.inner_face.GetId()};
  EXPECT_EQ(found.elements, expected);
  EXPECT_EQ(found.contexts, (std::vector<uint64_t>{0, PropertyTestModel::kInnerContext}));
  // A layer without elements gives no contexts either, so a context is listed only when something
  // in it is on the layer.
  const detail::LayerElements none = detail::CollectLayerElements(fixture.State(), fixture.second_layer.GetId());
  EXPECT_TRUE(none.elements.empty());
  EXPECT_TRUE(none.contexts.empty());
}

TEST(ModelLayersTest, CreatedLayersAreVisibleAndListedInOrder) {
  PropertyTestModel fixture = MakePropertyTestModel();
  std::vector<Layer> created;
  fixture.Commit([&](const ModelOperation& op) {
    // Both layers get the same name, so names need not be unique and the ids have to tell the
    // layers apart.
    for (const Color& color : {Color{0, 0, 0, 0}, Color{1, 1, 1, 1}}) {
      auto layer = fixture.model.CreateLayer(op, "Same", color);
      ASSERT_TRUE(layer.has_value());
      created.push_back(*layer);
    }
  });
  // Stops the test if the lambda returned early, since the lines below index into the list.
  ASSERT_EQ(created.size(), 2u);
  EXPECT_TRUE(created[0].IsVisible());
  EXPECT_EQ(created[1].GetName(), "Same");
  EXPECT_EQ(created[1].GetColor(), (Color{1, 1, 1, 1}));
  // New layers go behind those already there, in the order they were made.
  EXPECT_EQ(Ids(fixture.model.GetLayers()),
            (std::vector<uint64_t>{fixture.first_layer.GetId().GetValue(), fixture.second_layer.GetId().GetValue(),
                                   created[0].GetId().GetValue(), created[1].GetId().GetValue()}));
  // Erases from the middle of the list to show that the others keep their order.
  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(fixture.model.EraseLayer(op, fixture.second_layer)); });
  EXPECT_EQ(Ids(fixture.model.GetLayers()),
            (std::vector<uint64_t>{fixture.first_layer.GetId().GetValue(), created[0].GetId().GetValue(),
                                   created[1].GetId().GetValue()}));

  const ModelOperation inactive(fixture.model.GetState(), 0);
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  // CreateLayer speaks of a model operation, while the setters of a layer speak of a layer
  // operation for the same fault.
  const auto outside = fixture.model.CreateLayer(inactive, "x", {});
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().message, "invalid model operation");
  const auto refused = fixture.model.CreateLayer(*operation, "x", {0, kNaNChannel, 0, 1});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ModelError::kInvalidState);
  EXPECT_EQ(refused.error().message, "layer color must be finite and normalized");
  EXPECT_FALSE(operation->HasChanges());
}

TEST(ModelLayersTest, ErasingALayerPutsItsElementsOnTheDefaultLayerKeepingTheirHiddenFlags) {
  PropertyTestModel fixture = MakePropertyTestModel();
  const std::vector<DrawingElement> elements = LayeredElements(fixture);
  PutOnLayer(fixture, elements, fixture.first_layer);
  // Hides one element in each of the two contexts, so that both flags can be looked for after the
  // layer is gone.
  fixture.Commit([&](const ModelOperation& op) {
    ASSERT_TRUE(fixture.text.SetHidden(op, true).has_value());
    ASSERT_TRUE(fixture.inner_face.SetHidden(op, true).has_value());
  });

  // Erases a layer that still has elements on it; they are not erased with it but lose their
  // layer.
  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(fixture.model.EraseLayer(op, fixture.first_layer)); });
  EXPECT_FALSE(fixture.first_layer.IsValid());
  EXPECT_EQ(Ids(fixture.model.GetLayers()), (std::vector<uint64_t>{fixture.second_layer.GetId().GetValue()}));
  for (const DrawingElement& element : elements) {
    SCOPED_TRACE(element.GetId().GetValue());
    EXPECT_FALSE(element.GetLayer().has_value());
    // Only the two elements hidden above may be hidden now: losing the layer neither clears a flag
    // nor sets one.
    EXPECT_EQ(element.IsHidden(), element == fixture.text || element == fixture.inner_face);
  }
  ExpectValidModel(fixture.model);

  // Erasing the layer and moving its elements is one commit, so one undo brings back both. The old
  // layer handle then compares equal to the restored layer.
  ASSERT_TRUE(fixture.model.Undo().has_value());
  for (const DrawingElement& element : elements) EXPECT_EQ(element.GetLayer(), fixture.first_layer);
  ExpectValidModel(fixture.model);
}

TEST(ModelLayersTest, ErasingAnEmptyLayerDeletesOnlyTheLayer) {
  PropertyTestModel fixture = MakePropertyTestModel();
  const StateSnapshot before = Snapshot(fixture.State());
  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(fixture.model.EraseLayer(op, fixture.second_layer)); });
  // Not const, because the expected differences are taken out of it before the comparison.
  StateSnapshot after = Snapshot(fixture.State());
  const uint64_t layer = fixture.second_layer.GetId().GetValue();
  // Erasing keeps the record in its place and marks it as deleted, so ids still index the records.
  EXPECT_TRUE(after.records[layer].deleted);
  // Puts back the record, and the next line the entry in the layer list. These are the only two
  // differences allowed, so a change anywhere else in the state fails the comparison.
  after.records[layer] = before.records[layer];
  after.layers.Insert(fixture.second_layer.GetId());
  EXPECT_EQ(FirstDifference(before, after), "");
}

TEST(ModelLayersTest, ErasingRefusesLayersThatAreNotLiveLayersOfTheModel) {
  PropertyTestModel fixture = MakePropertyTestModel();
  PropertyTestModel other = MakePropertyTestModel();
  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(fixture.model.EraseLayer(op, fixture.second_layer)); });
  const ModelOperation inactive(fixture.model.GetState(), 0);
  // The layer is a live one of this model, so only the inactive operation can be the cause of the
  // refusal.
  ExpectError(fixture.model.EraseLayer(inactive, fixture.first_layer), ModelError::kInvalidState,
              "invalid model operation");
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  // Three ways of not being a live layer here: a layer of another model, an erased layer of this
  // one, and a material's id in a layer handle.
  const Layer refused[] = {other.first_layer, fixture.second_layer,
                           Layer(fixture.model.GetState(), fixture.red.GetId())};
  for (const Layer& layer : refused) {
    ExpectError(fixture.model.EraseLayer(*operation, layer), ModelError::kInvalidEntity,
                "layer must belong to this model");
  }
  EXPECT_FALSE(operation->HasChanges());
}

TEST(ElementVisibilityTest, EveryDrawingElementButADefinitionCanBeHidden) {
  PropertyTestModel fixture = MakePropertyTestModel();
  for (const DrawingElement& element : LayeredElements(fixture)) {
    SCOPED_TRACE(element.GetId().GetValue());
    // Looked up for each element, because the inner face lies in another context than the rest.
    const uint64_t context = *fixture.State().FindOwnerContext(element.GetId());
    const ModelChangeSet changes =
        fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(element.SetHidden(op, true).has_value()); });
    EXPECT_TRUE(element.IsHidden());
    EXPECT_FALSE(element.IsVisible());
    // Asks whether visibility is among the kinds and not whether it is the only one, so other
    // kinds may be reported with it.
    EXPECT_TRUE(HasAny(changes.GetContextChangeKinds(context), ChangeCategory::kVisibility));

    // Hiding a hidden element succeeds but records nothing. The operation goes out of scope with
    // each turn of the loop, before the next Commit begins its own.
    auto operation = fixture.model.BeginOperation("Again");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(element.SetHidden(*operation, true).has_value());
    EXPECT_FALSE(operation->HasChanges());
  }
  ExpectValidModel(fixture.model);

  const ModelOperation inactive(fixture.model.GetState(), 0);
  ExpectError(fixture.face.SetHidden(inactive, false), ModelError::kInvalidState, "invalid visibility operation");
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  // This handle carries its true type and is still refused, as is the vertex below, so the refusal
  // comes from the kind of entity.
  const DrawingElement definition(fixture.model.GetState(), fixture.definition.GetId(),
                                  EntityType::kComponentDefinition);
  const DrawingElement vertex(fixture.model.GetState(), fixture.edge.GetStart().GetId(), EntityType::kVertex);
  // The id is that of a face which may be hidden; only the type in the handle does not match, and
  // that alone is enough for a refusal.
  const DrawingElement mistyped(fixture.model.GetState(), fixture.face.GetId(), EntityType::kEdge);
  for (const DrawingElement& element : {definition, vertex, mistyped}) {
    ExpectError(element.SetHidden(*operation, true), ModelError::kInvalidEntity, "invalid drawing element");
  }
  EXPECT_FALSE(operation->HasChanges());
}

TEST(ElementVisibilityTest, SettingALayerNeedsADrawingElementAndALiveLayerOfItsModel) {
  PropertyTestModel fixture = MakePropertyTestModel();
  PropertyTestModel other = MakePropertyTestModel();
  const ModelOperation inactive(fixture.model.GetState(), 0);
  // Element and layer are both good, which leaves the operation as the only cause.
  ExpectError(fixture.face.SetLayer(inactive, fixture.first_layer), ModelError::kInvalidState,
              "invalid layer operation");
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  const DrawingElement vertex(fixture.model.GetState(), fixture.edge.GetStart().GetId(), EntityType::kVertex);
  for (const DrawingElement& element : {*fixture.definition.AsDrawingElement(), vertex}) {
    ExpectError(element.SetLayer(*operation, fixture.first_layer), ModelError::kInvalidEntity,
                "only drawing elements can be on a layer");
  }
  // The other model has a layer under the same id; a material is no layer.
  for (const Layer& layer : {other.first_layer, Layer(fixture.model.GetState(), fixture.red.GetId())}) {
    ExpectError(fixture.face.SetLayer(*operation, layer), ModelError::kInvalidEntity,
                "layer must belong to this model");
  }
  // No layer given means the default layer, so this is a valid request that changes nothing.
  ASSERT_TRUE(fixture.face.SetLayer(*operation, std::nullopt).has_value());
  EXPECT_FALSE(operation->HasChanges()) << "the default layer is already the face's";
  // Ends the open operation before PutOnLayer begins one of its own.
  operation->Abort();

  PutOnLayer(fixture, {fixture.face}, fixture.first_layer);
  operation = fixture.model.BeginOperation("Same layer");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(fixture.face.SetLayer(*operation, fixture.first_layer).has_value());
  EXPECT_FALSE(operation->HasChanges());
  // The same operation goes on after the call that changed nothing, and now takes the face off its
  // layer, so the commit has a real change to store.
  ASSERT_TRUE(fixture.face.SetLayer(*operation, std::nullopt).has_value());
  EXPECT_FALSE(fixture.face.GetLayer().has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  ExpectValidModel(fixture.model);
}

}  // namespace
}  // namespace model::test
