// Tests of joining one vertex into another.
#include <gtest/gtest.h>

#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/ModelState.h"
#include "model/Entities.h"
#include "model/Vertex.h"

namespace model {
namespace {

using test::P3;

// Closes the operation on both paths: success commits and a refusal aborts. A caller that compares
// snapshots after a refusal therefore sees the model as it is after the abort.
std::expected<void, ModelError> MergeInOperation(Model& model, const Vertex& kept, const Vertex& merged) {
  auto operation = model.BeginOperation("merge");
  EXPECT_TRUE(operation.has_value());
  auto result = model.GetRootEntities().MergeVertices(*operation, kept, merged);
  if (result) {
    EXPECT_TRUE(operation->Commit().has_value());
  } else {
    operation->Abort();
  }
  return result;
}

// Reads and writes the stored record directly, outside any operation.
detail::EdgeRecord& EdgeRecordOf(Model& model, const Edge& edge) {
  return model.GetState()->entities[edge.GetId()].payload.Get<detail::EdgeRecord>();
}

TEST(MergeVerticesTest, TriangleCornerIntoItsNeighbourLeavesOneEdgeWithBothPluginData) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const std::vector<Vertex> v = {builder.AddVertex(root, {0, 0, 0}), builder.AddVertex(root, {1, 0, 0}),
                                 builder.AddVertex(root, {0, 1, 0})};
  const Loop loop = test::AddLoopThrough(builder, root, v);
  const std::vector<Loop> loops = {loop};
  builder.AddFace(root, loops, std::nullopt, false, std::nullopt);
  Model model = *builder.Build();
  const std::vector<Edge> edges = model.GetRootEntities().GetEdges();  // a-b, b-c, c-a
  // Key p is on both edges with different values, while q and r are on one edge each, so the
  // merged data shows both the union and which value wins.
  EdgeRecordOf(model, edges[2])
      .attributes.Set(&detail::EdgeAttributes::plugin_data,
                      detail::SharedPluginData::Make(detail::PluginDataMap{{"p", "kept"}, {"q", "1"}}));
  EdgeRecordOf(model, edges[1])
      .attributes.Set(&detail::EdgeAttributes::plugin_data,
                      detail::SharedPluginData::Make(detail::PluginDataMap{{"p", "merged"}, {"r", "2"}}));

  // Moving b onto a collapses a-b and turns b-c into a second edge between a and c. The two become
  // one, and the face, left without area, disappears. The edge c-a survives, as it already ended
  // at the kept vertex, and its value of p wins.
  ASSERT_TRUE(MergeInOperation(model, v[0], v[1]).has_value());
  EXPECT_TRUE(model.GetRootEntities().GetFaces().empty());
  const std::vector<Edge> left = model.GetRootEntities().GetEdges();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], edges[2]);
  EXPECT_EQ(*EdgeRecordOf(model, left[0]).attributes->plugin_data,
            (detail::PluginDataMap{{"p", "kept"}, {"q", "1"}, {"r", "2"}}));
  EXPECT_FALSE(v[1].IsValid());
  test::ExpectValidModel(model);
}

TEST(MergeVerticesTest, RefusesWithNothingChanged) {
  struct Row {
    const char* name;
    size_t kept;  // index into the vertices: 0-3 the square's corners, 4 above corner 0, 5 at corner 1's place
    size_t merged;
    int32_t code;
    const char* message;
  };
  // Joining corners 0 and 2 would make the loop pass one point twice. Keeping vertex 4 would lift
  // corner 0 to z = 1 while the other three stay at z = 0. Vertex 5 is a separate vertex at the
  // place of corner 1, so moving corner 0 there would leave the edge between corners 0 and 1
  // without length.
  const std::vector<Row> rows = {
      {"itself", 0, 0, ModelError::kGeometry, "a vertex can't merge with itself"},
      {"opposite corners", 0, 2, ModelError::kGeometry, "merging would pinch a face"},
      {"off the plane", 4, 0, ModelError::kGeometry, "merging would bend a face out of its plane"},
      {"an edge onto a point", 5, 0, ModelError::kGeometry, "merging would collapse an edge"},
  };
  for (const Row& row : rows) {
    // Each row builds its own model, so the vertex indices mean the same in all rows.
    ModelBuilder builder;
    const Entities root = builder.RootEntities();
    std::vector<Vertex> v;
    for (const P3& p : test::Square(0, 0, 1)) v.push_back(builder.AddVertex(root, p));
    const std::vector<Loop> loops = {test::AddLoopThrough(builder, root, v)};
    builder.AddFace(root, loops, std::nullopt, false, std::nullopt);
    // This vertex and the next belong to no edge or face; they serve only as targets to merge
    // into.
    v.push_back(builder.AddVertex(root, {0, 0, 1}));
    v.push_back(builder.AddVertex(root, {1, 0, 0}));
    Model model = *builder.Build();
    const test::StateSnapshot before = test::Snapshot(*model.GetState());

    const auto result = MergeInOperation(model, v[row.kept], v[row.merged]);
    ASSERT_FALSE(result.has_value()) << row.name;
    EXPECT_EQ(result.error().code, row.code) << row.name;
    EXPECT_EQ(result.error().message, row.message) << row.name;
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "") << row.name;
  }
}

}  // namespace
}  // namespace model
