// Tests of replacing a face bent by a vertex move with planar faces.
#include <gtest/gtest.h>

#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/ModelState.h"
#include "operations/detail/WarpedFaceSplit.h"

namespace model::detail {
namespace {

using test::P3;

// Faces are bent and split inside a real model operation, and the resulting model is then
// inspected. MoveAndSplit edits the chosen vertices, hands their old positions to SplitWarpedFaces
// and commits on success or aborts on failure. It returns the split's result with the root's faces
// as they stand afterwards, so the same helper serves the tests that expect pieces and the one
// that expects an unchanged model.
struct SplitRun {
  std::expected<void, ModelError> result;
  std::vector<Face> faces;
};

// Moves the outer-loop corners `moved` of the model's only face by `offset` and splits the face, in one operation.
SplitRun MoveAndSplit(Model& model, EntityId face, const std::vector<size_t>& moved, const Vector3& offset) {
  ModelState& state = *model.GetState();
  // Read before any edit, so the indexes in `moved` refer to the corners of the original face.
  const std::vector<std::vector<LoopCorner>> loops = FaceLoopCorners(state, face);
  auto operation = model.BeginOperation("move");
  EXPECT_TRUE(operation.has_value());
  SplitRun run;
  {
    // The inner scope destroys the writer before the operation is committed or aborted.
    MutationWriter writer(state);
    OldPositions old_positions;
    for (const size_t index : moved) {
      const EntityId vertex = loops[0][index].vertex;
      Point3& position = writer.Edit(vertex).payload.Get<VertexRecord>().position;
      // Stored before the assignment, since `position` refers to the record being edited.
      old_positions.emplace(vertex, position);
      position = position + offset;
    }
    run.result = SplitWarpedFaces(state, writer, 0, face, old_positions);
    // After a failed split the writer is left unfinished and the operation is aborted below.
    if (run.result) writer.Finish();
  }
  if (run.result) {
    EXPECT_TRUE(operation->Commit().has_value());
  } else {
    operation->Abort();
  }
  run.faces = model.GetRootEntities().GetFaces();
  return run;
}

TEST(SplitWarpedFacesTest, RaisedConvexCornerIsCutOffAlongANewDiagonal) {
  struct Row {
    const char* name;
    std::vector<P3> outer;
    size_t raised;
    // Corners left once the raised one is cut off: 4 - 1 = 3 for the square, 5 - 1 = 4 for the
    // pentagon.
    size_t rest_corners;
  };
  const std::vector<Row> rows = {
      {"square", test::Square(0, 0, 1), 2, 3},
      {"pentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}}, 2, 4},
  };
  for (const Row& row : rows) {
    ModelBuilder builder;
    const Material red = builder.AddMaterial("red", Color{1, 0, 0, 1});
    const Face face = test::AddPolygonFace(builder, builder.RootEntities(), {row.outer}, red);
    Model model = *builder.Build();
    const size_t edges_before = model.GetRootEntities().GetEdges().size();

    const SplitRun run = MoveAndSplit(model, face.GetId(), {row.raised}, {0, 0, 0.5});
    ASSERT_TRUE(run.result.has_value()) << row.name << ": " << run.result.error().message;
    ASSERT_EQ(run.faces.size(), 2u) << row.name;
    // The remainder comes first and the cut-off triangle second. Both have three corners for the
    // square, so only the pentagon row can reveal a swapped order.
    EXPECT_EQ(run.faces[0].GetLoops()[0].GetEdgeUses().size(), row.rest_corners) << row.name;
    EXPECT_EQ(run.faces[1].GetLoops()[0].GetEdgeUses().size(), 3u) << row.name;
    // The two pieces share the diagonal, so the split adds one edge, not one per piece.
    EXPECT_EQ(model.GetRootEntities().GetEdges().size(), edges_before + 1) << row.name;
    for (const Face& piece : run.faces) {
      // Both pieces must keep the material of the face they replace.
      EXPECT_EQ(model.GetState()->entities[piece.GetId()].payload.Get<FaceRecord>().attributes->material, red.GetId())
          << row.name;
      EXPECT_TRUE(IsFacePlanar(*model.GetState(), piece.GetId())) << row.name;
      EXPECT_GT(piece.GetNormal().value_or(Vector3{}).z, 0) << row.name;
    }
    test::ExpectValidModel(model);
  }
}

TEST(SplitWarpedFacesTest, TwoRaisedCornersSplitIntoPlanarRegions) {
  ModelBuilder builder;
  const Face face = test::AddPolygonFace(builder, builder.RootEntities(), {test::Square(0, 0, 1)});
  Model model = *builder.Build();
  // Raising opposite corners gives heights 0, 0.5, 0, 0.5. A plane over a square needs equal sums
  // across the diagonals, but here they are 0 and 1, so the face cannot stay whole.
  const SplitRun run = MoveAndSplit(model, face.GetId(), {1, 3}, {0, 0, 0.5});
  ASSERT_TRUE(run.result.has_value()) << run.result.error().message;
  ASSERT_EQ(run.faces.size(), 2u);
  for (const Face& piece : run.faces) EXPECT_TRUE(IsFacePlanar(*model.GetState(), piece.GetId()));
  test::ExpectValidModel(model);
}

TEST(SplitWarpedFacesTest, FaceThroughOneVertexTwiceIsRefusedUnchanged) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> v;
  for (const P3& p : std::vector<P3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}}) {
    v.push_back(builder.AddVertex(root, p));
  }
  // The loop passes through v[0] twice, joining two triangles at that one point.
  const std::vector<Loop> loops = {test::AddLoopThrough(builder, root, {v[0], v[1], v[2], v[0], v[3], v[4]})};
  const Face face = builder.AddFace(root, loops, std::nullopt, false, std::nullopt);
  Model model = Model::Adopt(root.GetState().lock());
  // Taken once the face exists, so the comparison at the end covers only what the refused
  // operation left behind.
  const test::StateSnapshot before = test::Snapshot(*model.GetState());

  // No corner moves, so the refusal comes from the shape of the loop and not from a bend.
  const SplitRun run = MoveAndSplit(model, face.GetId(), {}, {0, 0, 0});
  ASSERT_FALSE(run.result.has_value());
  EXPECT_EQ(run.result.error().code, ModelError::kGeometry);
  EXPECT_EQ(run.result.error().message, "move would warp a face that cannot be split into planar faces");
  EXPECT_EQ(run.result.error().entity_ids, std::vector<uint64_t>{face.GetId().GetValue()});
  // An empty string means the snapshots match, so the aborted operation left no trace.
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
}

}  // namespace
}  // namespace model::detail
