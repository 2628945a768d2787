// Tests of plugin data: the document's entries, byte totals, shared face maps and where changes are noted.
#include <gtest/gtest.h>

#include <vector>

#include "ContainerTree.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "core/detail/PluginData.h"

namespace model::plugin_data_test {

using test::ExpectError;

// Returns a reference into the face's current record, so call it again after each write rather
// than keeping the result.
const detail::SharedPluginData& FaceMap(const Model& model, const Face& face) {
  return model.GetState()->entities[face.GetId()].payload.Get<detail::FaceRecord>().attributes->plugin_data;
}

TEST(PluginDataTest, DocumentEntriesAreSetReplacedAndRemoved) {
  Model model;
  // This operation is tied to no model at all, so it has to be refused before anything is written.
  ExpectError(model.SetPluginData(ModelOperation({}, 0), "p", "x"), 4, "invalid model operation");
  auto operation = model.BeginOperation("Data");
  ASSERT_TRUE(operation.has_value());
  // Removing what is not there, like storing what is, records nothing.
  ASSERT_TRUE(model.SetPluginData(*operation, "p", std::nullopt).has_value());
  // Checked before the first real entry is stored, while the change set can still be empty.
  EXPECT_TRUE(model.GetState()->history.active->changes.IsEmpty());
  ExpectError(model.SetPluginData(*operation, "", "x"), 4, "plugin data needs a plugin id");

  ASSERT_TRUE(model.SetPluginData(*operation, "p", "").has_value());
  EXPECT_EQ(model.GetPluginData("p"), "");  // an empty string is an entry like any other
  ASSERT_TRUE(model.SetPluginData(*operation, "p", "{\"a\":1}").has_value());
  ASSERT_TRUE(model.SetPluginData(*operation, "q", "x").has_value());
  const test::StateSnapshot set = test::Snapshot(*model.GetState());
  // Storing the same value again succeeds but must leave the state equal to the snapshot just
  // taken.
  ASSERT_TRUE(model.SetPluginData(*operation, "q", "x").has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*model.GetState()), set), "");
  EXPECT_EQ(model.GetAllPluginData(),
            (std::map<std::string, std::string, std::less<>>{{"p", "{\"a\":1}"}, {"q", "x"}}));
  // The value {"a":1} is seven characters long. The plugin id is not counted, and neither is the
  // entry of `q`.
  EXPECT_EQ(model.GetPluginDataBytes("p"), 7u);
  ASSERT_TRUE(model.SetPluginData(*operation, "q", std::nullopt).has_value());
  EXPECT_FALSE(model.GetPluginData("q").has_value());
  EXPECT_EQ(model.GetPluginDataBytes("q"), 0u);
  ASSERT_TRUE(operation->Commit().has_value());
  // All the entries were written in one operation, so a single undo removes them together and the
  // redo brings back the final value of `p`.
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_TRUE(model.GetAllPluginData().empty());
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(model.GetPluginData("p"), "{\"a\":1}");
}

TEST(PluginDataTest, BytesCountDocumentAndEntityStrings) {
  test::ContainerTree t = test::MakeContainerTree();
  auto operation = t.model.BeginOperation("Data");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(t.chairs[0].SetPluginData(*operation, "p", "0123456789").has_value());
  ASSERT_TRUE(t.face.SetGeometryPluginData(*operation, "p", "abcde").has_value());
  ASSERT_TRUE(t.model.SetPluginData(*operation, "p", "xyz").has_value());
  // The total adds the same plugin's strings from three places: 10 on the group, 5 on the face's
  // geometry and 3 on the document, which makes 18.
  EXPECT_EQ(t.model.GetPluginDataBytes("p"), 18u);
  ASSERT_TRUE(operation->Commit().has_value());
  ASSERT_TRUE(t.model.Undo().has_value());
  EXPECT_EQ(t.model.GetPluginDataBytes("p"), 0u);
}

TEST(PluginDataTest, FacesSharingAMapKeepItUntilOneOfThemChanges) {
  ModelBuilder b;
  std::vector<Face> faces;
  // The unit squares start at x = 0, 2 and 4, so they share no edges or vertices and the map is
  // the only thing that links two of them.
  for (int i = 0; i < 3; ++i) faces.push_back(test::AddPolygonFace(b, b.RootEntities(), {test::Square(2.0 * i, 0, 1)}));
  auto built = b.Build();
  // The message is evaluated only when the assertion fails, so `error()` is not called on a
  // successful result.
  ASSERT_TRUE(built.has_value()) << built.error().message;
  Model& model = *built;
  auto operation = model.BeginOperation("Data");
  ASSERT_TRUE(operation.has_value());
  // Faces made from one another share their map, as a split leaves them.
  const auto shared = detail::SharedPluginData::Make(detail::PluginDataMap{{"p", "1"}});
  {
    // The writer works inside the operation opened above and is finished in its own block, before
    // the public setters write to the same state.
    detail::MutationWriter writer(*model.GetState());
    for (const Face& face : {faces[0], faces[1]}) {
      writer.Edit(face.GetId())
          .payload.Get<detail::FaceRecord>()
          .attributes.Set(&detail::FaceAttributes::plugin_data, shared);
    }
    writer.Finish();
  }
  // The third face does not share the map, so writing to it must leave the other two as they are.
  ASSERT_TRUE(faces[2].SetGeometryPluginData(*operation, "p", "2").has_value());
  EXPECT_EQ(FaceMap(model, faces[0]), shared);
  EXPECT_EQ(FaceMap(model, faces[1]), shared);
  // Writing to a face that shares its map has to give it a map of its own first. That copy keeps
  // `p` and gains `q`, while the first face and the shared map still hold `p` alone.
  ASSERT_TRUE(faces[1].SetGeometryPluginData(*operation, "q", "3").has_value());
  EXPECT_EQ(FaceMap(model, faces[0]), shared);
  EXPECT_EQ(*shared, (detail::PluginDataMap{{"p", "1"}}));
  EXPECT_EQ(faces[1].GetAllPluginData(), (detail::PluginDataMap{{"p", "1"}, {"q", "3"}}));
  EXPECT_EQ(detail::FindPluginData(FaceMap(model, faces[1]), "q"), "3");
  // A face without plugin data has no map at all, and looking something up there must find nothing
  // instead of failing.
  EXPECT_FALSE(detail::FindPluginData(detail::SharedPluginData(), "q").has_value());
}

TEST(PluginDataTest, ChangesAreNotedWhereTheEntityIsShown) {
  test::ContainerTree t = test::MakeContainerTree();
  // A nested group is shown inside the outer definition, so its change belongs to this context.
  // Definitions and materials are noted at the root, context 0.
  const uint64_t outer_context = t.outer_definition.GetEntities().GetContext();
  struct Row {
    const char* name;
    Entity entity;
    uint64_t noted_context;
  };
  const std::vector<Row> rows = {
      {"nested group", t.inner, outer_context},
      {"definition", t.inner_definition, 0},
      {"material", t.paint, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto operation = t.model.BeginOperation("Data");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(row.entity.SetPluginData(*operation, "p", "x").has_value());
    const auto changes = operation->Commit();
    ASSERT_TRUE(changes.has_value());
    // Only the metadata bit is compared, so other kinds of change in this context do not matter
    // here.
    EXPECT_EQ(changes->GetContextChangeKinds(row.noted_context) & ChangeCategory::kMetadata, ChangeCategory::kMetadata);
    // Picks whichever of the two contexts the row does not expect. A change noted in both places
    // would pass the check above and fail the one below.
    const uint64_t unrelated = row.noted_context == 0 ? outer_context : 0;
    EXPECT_EQ(changes->GetContextChangeKinds(unrelated) & ChangeCategory::kMetadata, ChangeCategory::kNone);
  }
}

}  // namespace model::plugin_data_test
