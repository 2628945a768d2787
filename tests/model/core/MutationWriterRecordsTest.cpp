// Tests of appending many records of one kind to a context that already holds members: the same model, change set,
// queries and undo as creating them one at a time.
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "foundation/parallel/StopToken.h"
#include "model/Entities.h"
#include "model/Vertex.h"

namespace model::test {
namespace {

// A vertex at (i / 2, i mod 7, 0), i counted from the batch's first: the largest batch stays within the coordinate
// range.
detail::EntityPayload VertexAt(uint64_t i) {
  return detail::VertexRecord{{static_cast<double>(i) / 2, static_cast<double>(i % 7), 0}};
}

// A triangle made before, whose edge index is built, then `count` vertices and as many edges joining each new
// vertex to the triangle's first corner, in bulk or one at a time.
Model MadeWithAppended(uint64_t count, bool bulk) {
  Model model;
  std::vector<EntityId> triangle;
  CommitEdit(model, "Triangle", [&](MutationWriter& writer) { triangle = WriteTriangle(writer); });
  EXPECT_EQ(model.GetState()->EdgesAtVertex(0, triangle[0]).size(), 2u);
  CommitEdit(model, "Append", [&](MutationWriter& writer) {
    const auto edge_to = [&](EntityId first, uint64_t i) -> detail::EntityPayload {
      detail::EdgeRecord edge;
      edge.start = triangle[0];
      edge.end = EntityId(first.GetValue() + i);
      return edge;
    };
    if (bulk) {
      const EntityId first = writer.AppendRecords(0, EntityType::kVertex, count, VertexAt);
      EXPECT_EQ(first.GetValue(), 6u);
      writer.AppendRecords(0, EntityType::kEdge, count, [&](uint64_t i) { return edge_to(first, i); });
      return;
    }
    const EntityId first(6);
    for (uint64_t i = 0; i < count; ++i) writer.AddToContext(0, writer.Create(EntityType::kVertex, VertexAt(i)));
    for (uint64_t i = 0; i < count; ++i) writer.AddToContext(0, writer.Create(EntityType::kEdge, edge_to(first, i)));
  });
  return model;
}

TEST(AppendRecords, GivesTheSameModelAsOneRecordAtATime) {
  // Below 4096 the records go one at a time; above it they are placed from several threads.
  for (const uint64_t count : {uint64_t{1}, uint64_t{4095}, uint64_t{4096}, uint64_t{150000}}) {
    SCOPED_TRACE(count);
    Model bulk = MadeWithAppended(count, true);
    Model serial = MadeWithAppended(count, false);
    const StateSnapshot bulk_snapshot = Snapshot(*bulk.GetState());
    ASSERT_EQ(FirstDifference(bulk_snapshot, Snapshot(*serial.GetState())), "");

    // The indices and derived data built before the batch know of it.
    const EntityId corner(0);
    EXPECT_EQ(bulk.GetState()->EdgesAtVertex(0, corner).size(), 2 + count);
    const EntityId last_vertex(6 + count - 1);
    ASSERT_EQ(bulk.GetState()->EdgesAtVertex(0, last_vertex).size(), 1u);
    EXPECT_EQ(bulk.GetState()->EdgesAtVertex(0, last_vertex)[0], EntityId(6 + 2 * count - 1));
    const auto bounds = Entities(bulk.GetState(), 0).GetBounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_EQ(bounds->max.x, std::max(1.0, static_cast<double>(count - 1) / 2));

    ASSERT_TRUE(bulk.Undo().has_value());
    const StateSnapshot undone = Snapshot(*bulk.GetState());
    EXPECT_EQ(bulk.GetState()->contexts[0].vertices.size(), 3u);
    EXPECT_EQ(bulk.GetState()->contexts[0].elements.size(), 3u);
    EXPECT_EQ(bulk.GetState()->EdgesAtVertex(0, corner).size(), 2u);
    ASSERT_TRUE(bulk.Redo().has_value());
    EXPECT_EQ(FirstDifference(Snapshot(*bulk.GetState()), bulk_snapshot), "");
    EXPECT_EQ(bulk.GetState()->EdgesAtVertex(0, corner).size(), 2 + count);
  }
}

TEST(AppendRecords, ARolledBackScopeLeavesNothing) {
  Model model;
  CommitEdit(model, "Triangle", [](MutationWriter& writer) { WriteTriangle(writer); });
  const StateSnapshot before = Snapshot(*model.GetState());
  {
    auto operation = model.BeginOperation("Abandoned");
    MutationWriter writer(*model.GetState());
    writer.AppendRecords(0, EntityType::kVertex, 10000, VertexAt);
  }
  EXPECT_EQ(FirstDifference(Snapshot(*model.GetState()), before), "");
}

// Moving every vertex of a large context up, committed or rolled back while the run's stop is set: the derived
// data the commit or the rollback rebuilds is whole, as it is unstopped.
TEST(AppendRecords, DerivedDataRebuiltUnderAStoppedRunIsWhole) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    Model model = MadeWithAppended(150000, true);
    parallel::StopToken stopped;
    stopped.Stop(parallel::StopCause::kRequested);
    auto operation = model.BeginOperation("Raise");
    ASSERT_TRUE(operation.has_value());
    {
      MutationWriter writer(*model.GetState());
      for (uint64_t id = 6; id < 6 + 150000; ++id) writer.EditPosition(EntityId(id)).z = 10;
      writer.Finish();
    }
    {
      const parallel::StopScope scope(&stopped);
      if (commit) {
        EXPECT_TRUE(operation->Commit().has_value());
      } else {
        operation->Abort();
      }
    }
    const auto bounds = Entities(model.GetState(), 0).GetBounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_EQ(bounds->max.z, commit ? 10.0 : 0.0);
  }
}

// A long member list is read side by side; under a stopped run it still lists every member.
TEST(AppendRecords, ALongListIsListedWholeUnderAStoppedRun) {
  const Model model = MadeWithAppended(150000, true);
  parallel::StopToken stopped;
  stopped.Stop(parallel::StopCause::kRequested);
  const parallel::StopScope scope(&stopped);
  EXPECT_EQ(Entities(model.GetState(), 0).GetVertices().size(), 150003u);
}

}  // namespace
}  // namespace model::test
