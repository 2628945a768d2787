// Tests of record resolution and its per-thread cache.
#include <gtest/gtest.h>

#include <thread>

#include "EditTestSupport.h"
#include "TestModel.h"
#include "core/detail/ResolveRecord.h"

namespace model::detail {
namespace {

using test::TestModel;

TEST(ResolveRecord, MissesResolveToNull) {
  TestModel model;
  const EntityId vertex = model.AddVertex({1, 2, 3});
  const std::weak_ptr<ModelState> weak = model.state;
  EXPECT_NE(ResolveRecord(weak, vertex, false), nullptr);
  EXPECT_EQ(ResolveRecord(weak, EntityId::None(), false), nullptr);
  // The id equal to the count is the first one past the last record.
  EXPECT_EQ(ResolveRecord(weak, EntityId{model->entities.Count()}, false), nullptr);
  EXPECT_EQ(ResolveRecord({}, vertex, false), nullptr);

  // The weak pointer doesn't keep the state alive. Once the state is gone, asking for deleted
  // records makes no difference.
  model.state.reset();
  EXPECT_EQ(ResolveRecord(weak, vertex, false), nullptr);
  EXPECT_EQ(ResolveRecord(weak, vertex, true), nullptr);
}

TEST(ResolveRecord, DeletedRecordsOnlyWhenAsked) {
  TestModel model;
  const EntityId vertex = model.AddVertex({});
  model.Delete(vertex);
  EXPECT_EQ(ResolveRecord(model.state, vertex, false), nullptr);
  // Deleting leaves the record in place with its flag set, so the same id still leads to it when
  // deleted records are asked for.
  const EntityRecord* record = ResolveRecord(model.state, vertex, true);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->deleted);
}

TEST(ResolveRecord, RolledBackAndUndoneCreations) {
  Model model;
  const std::weak_ptr<ModelState> weak = model.GetState();
  auto operation = model.BeginOperation("Vertices");
  ASSERT_TRUE(operation.has_value());
  EntityId kept;
  {
    MutationWriter writer(*model.GetState());
    kept = test::WriteVertex(writer, {1, 0, 0});
    EntityId dropped;
    {
      // This inner writer is never finished, so leaving its scope rolls back what it wrote, while
      // the outer writer's vertex stays.
      MutationWriter inner(*model.GetState());
      dropped = test::WriteVertex(inner, {2, 0, 0});
      // Resolving while the vertex exists makes the miss after the rollback meaningful: this
      // thread has already looked the id up successfully.
      ASSERT_NE(ResolveRecord(weak, dropped, false), nullptr);
    }
    // The rollback truncated the store: the id names nothing, until the next creation takes it again.
    EXPECT_EQ(ResolveRecord(weak, dropped, true), nullptr);
    EXPECT_EQ(test::WriteVertex(writer, {3, 0, 0}), dropped);
    // Without this call the outer writer would roll back too, and the operation would have no
    // vertices to commit.
    writer.Finish();
  }
  ASSERT_TRUE(operation->Commit().has_value());

  ASSERT_TRUE(model.Undo().has_value());
  // Undoing the creation hides the vertex from a lookup of live records; redoing it makes the same
  // id resolve again, with its old position.
  EXPECT_EQ(ResolveRecord(weak, kept, false), nullptr);
  ASSERT_TRUE(model.Redo().has_value());
  const EntityRecord* record = ResolveRecord(weak, kept, false);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->payload.Get<VertexRecord>().position.x, 1.0);
}

TEST(ResolveRecord, AlternatingModelsOnOneThread) {
  TestModel a;
  TestModel b;
  const EntityId in_a = a.AddVertex({1, 0, 0});
  b.AddVertex({2, 0, 0});
  const EntityId in_b = b.AddVertex({3, 0, 0});
  // Each lookup round switches models several times, so a cached state used for the wrong model
  // would show up as a wrong x.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(ResolveRecord(a.state, in_a, false)->payload.Get<VertexRecord>().position.x, 1.0);
    // Ids are local to a model: the same id is the vertex at x 1 in one and at x 2 in the other.
    EXPECT_EQ(ResolveRecord(b.state, in_a, false)->payload.Get<VertexRecord>().position.x, 2.0);
    EXPECT_EQ(ResolveRecord(b.state, in_b, false)->payload.Get<VertexRecord>().position.x, 3.0);
    // The first model has one vertex only, so the second model's second id names nothing there.
    EXPECT_EQ(ResolveRecord(a.state, in_b, false), nullptr);
  }
}

TEST(ResolveRecord, CachedModelDroppedThenReplacedAtTheSameAddress) {
  // The cache holds the control block, so a new state placed where the old one lived cannot match it.
  auto first = std::make_shared<ModelState>();
  first->entities.Append({EntityType::kVertex, false, VertexRecord{{7, 0, 0}}});
  const std::weak_ptr<ModelState> stale = first;
  // This successful lookup puts the state in the thread's cache before its only owner lets go of
  // it.
  ASSERT_NE(ResolveRecord(stale, EntityId{0}, false), nullptr);
  first.reset();
  EXPECT_EQ(ResolveRecord(stale, EntityId{0}, false), nullptr);

  auto second = std::make_shared<ModelState>();
  second->entities.Append({EntityType::kVertex, false, VertexRecord{{8, 0, 0}}});
  // The new state also has a record with id 0, yet the old weak pointer must not reach it, as it
  // belongs to the first state's control block.
  EXPECT_EQ(ResolveRecord(stale, EntityId{0}, false), nullptr);
  EXPECT_EQ(ResolveRecord(second, EntityId{0}, false)->payload.Get<VertexRecord>().position.x, 8.0);
}

TEST(ResolveRecord, WorksOnOtherThreadsWhileNoWriterRuns) {
  TestModel model;
  for (int i = 0; i < 2000; ++i) model.AddVertex({static_cast<double>(i), 0, 0});
  const std::weak_ptr<ModelState> weak = model.state;
  std::vector<std::thread> readers;
  std::vector<double> sums(4, 0.0);
  for (size_t t = 0; t < sums.size(); ++t) {
    // `t` is captured by value because the loop changes it while the threads run. Each thread adds
    // to its own element of a vector that is never resized, so the sums need no lock.
    readers.emplace_back([&, t] {
      for (uint64_t id = 0; id < 2000; ++id) {
        sums[t] += ResolveRecord(weak, EntityId{id}, false)->payload.Get<VertexRecord>().position.x;
      }
    });
  }
  // The sums may be read only after every thread has been joined.
  for (auto& reader : readers) reader.join();
  // The x values 0 to 1999 add up to 1,999,000. Whole numbers of this size are exact in a double,
  // so the order of adding doesn't matter and plain equality holds.
  for (const double sum : sums) EXPECT_EQ(sum, 1999.0 * 2000.0 / 2.0);
}

}  // namespace
}  // namespace model::detail
