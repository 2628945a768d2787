// Tests of renaming a component definition and of its facing-camera flag.
#include <gtest/gtest.h>

#include "ContainerTree.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "ValidModel.h"

namespace model::definition_edits_test {

using test::ExpectError;

TEST(DefinitionEditsTest, RenameAndFacingStoreNewValuesOnly) {
  test::ContainerTree t = test::MakeContainerTree();
  ExpectError(t.chair.SetName(ModelOperation({}, 0), "Stool"), 4, "invalid rename operation");
  ExpectError(t.chair.SetFacingCamera(ModelOperation({}, 0), true), 4, "invalid camera facing operation");
  auto operation = t.model.BeginOperation("Definition");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(t.chair.SetName(*operation, "Chair").has_value());
  ASSERT_TRUE(t.chair.SetFacingCamera(*operation, false).has_value());
  EXPECT_TRUE(t.model.GetState()->history.active->changes.IsEmpty());

  ASSERT_TRUE(t.chair.SetName(*operation, "outer").has_value());  // names need not be unique
  ASSERT_TRUE(t.chair.SetFacingCamera(*operation, true).has_value());
  EXPECT_EQ(t.chair.GetName(), "outer");
  EXPECT_TRUE(t.chair.IsFacingCamera());
  test::ExpectValidModel(t.model);
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  EXPECT_EQ(changes->GetContextChangeKinds(t.chair.GetEntities()) & ChangeCategory::kMetadata,
            ChangeCategory::kMetadata);
  ASSERT_TRUE(t.model.Undo().has_value());
  EXPECT_EQ(t.chair.GetName(), "Chair");
  EXPECT_FALSE(t.chair.IsFacingCamera());
}

TEST(DefinitionEditsTest, OnlyLiveDefinitionsAreEdited) {
  test::ContainerTree t = test::MakeContainerTree();
  auto operation = t.model.BeginOperation("Definition");
  ASSERT_TRUE(operation.has_value());
  const ComponentDefinition not_a_definition(t.model.GetState(), t.face.GetId());
  const ComponentDefinition beyond(t.model.GetState(), EntityId(1u << 20));
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  for (const ComponentDefinition& definition : {not_a_definition, beyond}) {
    ExpectError(definition.SetName(*operation, "x"), 0, "invalid component");
    ExpectError(definition.SetFacingCamera(*operation, true), 0, "invalid component");
  }
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
}

}  // namespace model::definition_edits_test
