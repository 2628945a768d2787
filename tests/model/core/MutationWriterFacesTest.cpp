// Tests of face creation and deletion in the writer.
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "core/detail/History.h"

namespace model::test {
namespace {

using detail::EdgeUseRecord;
using detail::FaceRecord;
using detail::LoopEdges;
using detail::LoopRecord;

// A square with a square hole, drawn in the root, in an open writer scope of an active operation.
class FaceWritingTest : public testing::Test {
 protected:
  void SetUp() override {
    // The operation must be active before the writer opens its scope on the state.
    operation_.emplace(std::move(*model_.BeginOperation("Faces")));
    writer_.emplace(*model_.GetState());
    outer_ = Square(0, 4);
    hole_ = Square(1, 2);
  }
  // Ends the writer while the operation still exists. For a test that has already reset it, this
  // does nothing.
  void TearDown() override { writer_.reset(); }

  // Square(0, 4) has corners (0,0), (4,0), (4,4), (0,4), and Square(1, 2) runs from (1,1) to
  // (3,3), strictly inside it.
  LoopEdges Square(double origin, double size) {
    const double a = origin;
    const double b = origin + size;
    std::vector<EntityId> v{WriteVertex(*writer_, {a, a, 0}), WriteVertex(*writer_, {b, a, 0}),
                            WriteVertex(*writer_, {b, b, 0}), WriteVertex(*writer_, {a, b, 0})};
    LoopEdges loop;
    for (size_t i = 0; i < 4; ++i) {
      // The modulo closes the ring: at i = 3 the edge joins the last corner to the first.
      loop.edges.push_back(WriteEdge(*writer_, v[i], v[(i + 1) % 4]));
      // Alternating flags make a flag copied to the neighbouring edge use visible.
      loop.reversed.push_back(i % 2 == 1);
    }
    return loop;
  }

  const detail::EntityRecord& Record(EntityId id) { return model_.GetState()->entities[id]; }
  const detail::ContextContents& Root() { return model_.GetState()->contexts[0]; }

  // Members are destroyed in reverse order, so the writer goes before the operation, and the
  // operation before the model.
  Model model_;
  std::optional<ModelOperation> operation_;
  std::optional<MutationWriter> writer_;
  LoopEdges outer_;
  LoopEdges hole_;
};

TEST_F(FaceWritingTest, CreateFaceMakesTheFaceThenEachLoopsEdgeUsesThenTheLoop) {
  const std::vector<LoopEdges> loops{outer_, hole_};
  const EntityId face = writer_->CreateFace(0, loops, {}, true);
  const uint64_t f = face.GetValue();

  const auto& face_record = Record(face).payload.Get<FaceRecord>();
  // With the face at f, the first loop's edge uses take f + 1 to f + 4 and the loop f + 5; the
  // second loop's take f + 6 to f + 9 and the loop f + 10. A mismatch stops the test, as the loop
  // below indexes this list.
  ASSERT_EQ(face_record.loops, (std::vector<EntityId>{EntityId(f + 5), EntityId(f + 10)}));
  EXPECT_TRUE(face_record.hidden);
  for (size_t l = 0; l < loops.size(); ++l) {
    SCOPED_TRACE(l);
    const EntityId loop = face_record.loops[l];
    const auto& loop_record = Record(loop).payload.Get<LoopRecord>();
    EXPECT_EQ(loop_record.face, face);
    ASSERT_EQ(loop_record.edge_uses.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const EntityId use = loop_record.edge_uses[i];
      // A loop comes right after its four uses: for the loop at f + 5, use 0 is f + 1 and use 3 is
      // f + 4.
      EXPECT_EQ(use.GetValue(), loop.GetValue() - 4 + i);
      const auto& use_record = Record(use).payload.Get<EdgeUseRecord>();
      EXPECT_EQ(use_record.edge, loops[l].edges[i]);
      EXPECT_EQ(use_record.reversed, loops[l].reversed[i]);
      EXPECT_EQ(use_record.loop, loop);
      EXPECT_EQ(use_record.face, face);
      EXPECT_TRUE(Root().edge_uses.Contains(use));
    }
    EXPECT_TRUE(Root().loops.Contains(loop));
  }
  EXPECT_EQ(Root().faces, detail::IdList{face});
  EXPECT_TRUE(Root().elements.Contains(face));
  EXPECT_EQ(Root().edge_uses.size(), 8u);

  // Everything was created in the scope: no before-images, memberships only in the created list.
  const detail::Journal& journal = model_.GetState()->history.scopes.back();
  EXPECT_TRUE(journal.records.Empty());
  EXPECT_TRUE(journal.memberships.empty());
}

TEST_F(FaceWritingTest, DeleteFaceWithLoopsKeepsTheBoundingEdges) {
  // The fixture's scope and operation are closed first, so that creating and erasing the face
  // become undo steps of their own.
  writer_->Finish();
  ASSERT_TRUE(operation_->Commit().has_value());
  writer_.reset();
  // A copy, to compare with the list after the face is erased.
  const std::vector<EntityId> edges = Root().edges.ToVector();

  auto operation = model_.BeginOperation("Face");
  EntityId face;
  {
    MutationWriter writer(*model_.GetState());
    face = writer.CreateFace(0, std::vector<LoopEdges>{outer_}, {}, false);
    writer.Finish();
  }
  ASSERT_TRUE(operation->Commit().has_value());
  // Copied rather than referenced, since the records are read again after the deletion and the
  // undo.
  const auto loops = Record(face).payload.Get<FaceRecord>().loops;
  const auto face_uses = Record(loops[0]).payload.Get<LoopRecord>().edge_uses;

  auto erase = model_.BeginOperation("Erase face");
  {
    MutationWriter writer(*model_.GetState());
    writer.DeleteFaceWithLoops(face);
    writer.Finish();
  }
  // The deletion is already visible once the writer has finished, before the operation commits.
  for (const EntityId id : face_uses) EXPECT_TRUE(Record(id).deleted);
  EXPECT_TRUE(Record(loops[0]).deleted);
  EXPECT_TRUE(Record(face).deleted);
  EXPECT_TRUE(Root().faces.empty() && Root().loops.empty() && Root().edge_uses.empty());
  EXPECT_EQ(Root().edges, edges);
  for (const EntityId edge : edges) EXPECT_FALSE(Record(edge).deleted);
  // The face keeps its loop list; only flags and member lists change.
  ASSERT_TRUE(erase->Commit().has_value());
  // Undoes the erasing alone, so the face is back in the root with the loops it had.
  ASSERT_TRUE(model_.Undo().has_value());
  EXPECT_EQ(Record(face).payload.Get<FaceRecord>().loops, loops);
  EXPECT_EQ(Root().faces, detail::IdList{face});
}

}  // namespace
}  // namespace model::test
