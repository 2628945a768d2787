// Tests of bulk contents of a new context: parallel against one-by-one creation, and its invariant checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/History.h"
#include "foundation/parallel/StopToken.h"

namespace model::test {
namespace {

// Kinds in a repeating mix of every geometry kind, so that each list gets members.
std::vector<EntityType> MixedKinds(size_t count) {
  const EntityType cycle[] = {EntityType::kVertex, EntityType::kVertex, EntityType::kEdge,  EntityType::kEdgeUse,
                              EntityType::kLoop,   EntityType::kFace,   EntityType::kCurve, EntityType::kArcCurve};
  std::vector<EntityType> kinds(count);
  // Seven is minus one modulo 8, so the index walks backwards through the cycle, and i / 3 holds
  // it in place at each multiple of 3. Positions 0 to 11 take indices 0, 7, 6, 6, 5, 4, 4, 3, 2,
  // 2, 1, 0, then the pattern repeats. Ten records are already enough to meet all seven kinds.
  for (size_t i = 0; i < count; ++i) kinds[i] = cycle[(i * 7 + i / 3) % std::size(cycle)];
  return kinds;
}

// The same contents made one record and one membership at a time.
void AddOneByOne(MutationWriter& writer, uint64_t context, const std::vector<EntityType>& kinds) {
  for (const EntityType kind : kinds) {
    const EntityId id = writer.Create(kind, detail::EmptyPayload{});
    writer.SetMember(context, detail::MemberListOfType(kind), id, true);
    // An element kind goes into two lists, its own and the elements list, so a comparison with the
    // bulk path covers both memberships.
    if (detail::IsElementType(kind)) writer.SetMember(context, ListNumber::kElements, id, true);
  }
}

TEST(AddContents, ParallelBulkCreationGivesTheSameModelAsCreatingOneByOne) {
  // Above 65,535 kinds the placeholders are written by several threads on a machine that has them.
  for (const size_t count : {size_t{10}, size_t{65535}, size_t{150000}}) {
    SCOPED_TRACE(count);
    const std::vector<EntityType> kinds = MixedKinds(count);
    Model bulk;
    Model serial;
    // Both models start with the same triangle, so the new records begin at a nonzero id and their
    // context is not the first one.
    for (Model* model : {&bulk, &serial}) {
      CommitEdit(*model, "Existing", [](MutationWriter& writer) { WriteTriangle(writer); });
    }
    uint64_t first = 0;
    CommitEdit(bulk, "Paste", [&](MutationWriter& writer) {
      const uint64_t context = writer.AddContext();
      first = writer.AddContents(context, kinds).GetValue();
    });
    CommitEdit(serial, "Paste", [&](MutationWriter& writer) { AddOneByOne(writer, writer.AddContext(), kinds); });
    // The triangle's three vertices and three edges hold ids 0 to 5, and adding a context takes no
    // entity id.
    EXPECT_EQ(first, 6u);
    // Taken before the undo below, so that the state after the redo can be compared with it.
    const StateSnapshot bulk_snapshot = Snapshot(*bulk.GetState());
    ASSERT_EQ(FirstDifference(bulk_snapshot, Snapshot(*serial.GetState())), "");
    const auto& elements = bulk.GetState()->contexts[1].elements;
    EXPECT_TRUE(std::ranges::all_of(elements, [&](EntityId id) {
      const EntityType type = bulk.GetState()->entities[id].type;
      return type == EntityType::kEdge || type == EntityType::kFace;
    }));

    ASSERT_TRUE(bulk.Undo().has_value());
    // Undoing keeps the context's slot at index 1, so it can still be indexed, but marks it dead
    // and empties its lists.
    EXPECT_FALSE(bulk.GetState()->contexts[1].live);
    EXPECT_TRUE(bulk.GetState()->contexts[1].vertices.empty());
    ASSERT_TRUE(bulk.Redo().has_value());
    EXPECT_EQ(FirstDifference(Snapshot(*bulk.GetState()), bulk_snapshot), "");
  }
}

// A source that gives its records back as they are copied is written in waves of batches cut at its chunks: each
// position is reported once, every batch but the last ends where its end plus the phase fills a chunk, and the
// model is the one made without a source.
TEST(AddContents, ACopiedSourceIsWrittenInBatchesCutAtItsChunksIntoTheSameModel) {
  constexpr uint64_t kChunk = detail::RecordStore::kChunkSize;
  // The rows cover a single record whose chunk is left unfilled, a single record that fills its
  // chunk exactly (1 + kChunk - 1), a small shifted count, two whole chunks, and more chunks than
  // one wave holds. With 2 * kChunk records at phase 0 the batches must be [0, kChunk) and
  // [kChunk, 2 * kChunk).
  const struct {
    size_t count;
    uint64_t phase;
  } rows[] = {
      {1, 0}, {1, kChunk - 1}, {1500, 1}, {2 * kChunk, 0}, {kChunk * detail::CopiedSource::kWaveChunks + 5000, 700}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.count << " records at phase " << row.phase);
    const std::vector<EntityType> kinds = MixedKinds(row.count);
    Model copied;
    Model plain;
    for (Model* model : {&copied, &plain}) {
      CommitEdit(*model, "Existing", [](MutationWriter& writer) { WriteTriangle(writer); });
    }
    std::mutex batches_mutex;
    std::vector<std::pair<uint64_t, uint64_t>> batches;
    const detail::CopiedSource source{.written =
                                          [&](uint64_t begin, uint64_t end) {
                                            // The vector is shared by all calls of the callback,
                                            // so the lock keeps reports from different threads
                                            // from corrupting it.
                                            const std::scoped_lock lock(batches_mutex);
                                            batches.emplace_back(begin, end);
                                          },
                                      .phase = row.phase};
    CommitEdit(copied, "Paste",
               [&](MutationWriter& writer) { writer.AddContents(writer.AddContext(), kinds, {}, source); });
    CommitEdit(plain, "Paste", [&](MutationWriter& writer) { writer.AddContents(writer.AddContext(), kinds); });
    ASSERT_EQ(FirstDifference(Snapshot(*copied.GetState()), Snapshot(*plain.GetState())), "");

    // Batches may be reported in any order. Sorted by their begin, they must tile the range from 0
    // to the count.
    std::ranges::sort(batches);
    uint64_t next = 0;
    for (const auto& [begin, end] : batches) {
      // A gap makes `begin` larger than `next`; an overlap or a batch reported twice makes it
      // smaller.
      ASSERT_EQ(begin, next);
      ASSERT_GT(end, begin);
      ASSERT_LE(end - begin, kChunk);
      // The last batch ends where the records run out, which need not be a chunk's end.
      if (end != row.count) {
        ASSERT_EQ((end + row.phase) % kChunk, 0u) << end;
      }
      next = end;
    }
    EXPECT_EQ(next, row.count);
  }
}

// Vertices come with a position, so that a deleted one whose payload is kept reads apart from one released.
detail::EntityPayload PayloadOf(EntityType kind, size_t i) {
  // The x coordinate is the record's position in the batch, so a payload written to the wrong
  // record shows up in the snapshot too.
  if (kind == EntityType::kVertex) return detail::VertexRecord{{static_cast<double>(i), 1, 2}};
  return detail::EmptyPayload{};
}

// The id of the nth new record of `kind`, the new ids starting at `first`.
EntityId NthOf(EntityType kind, size_t nth, uint64_t first, std::span<const EntityType> kinds) {
  for (size_t i = 0; i < kinds.size(); ++i) {
    // `nth` counts from zero and goes down at matching kinds alone, because && skips the decrement
    // for the others. In the mixed kinds the vertices stand at 0, 10 and 11, so nth = 1 passes
    // position 0 and returns first + 10.
    if (kinds[i] == kind && nth-- == 0) return EntityId(first + i);
  }
  // This failure does not stop the test, so an id is still returned to let the caller go on.
  ADD_FAILURE() << "too few records of the kind";
  return EntityId(first);
}

TEST(AddContents, ChangesToTheNewRecordsLaterInTheScopeAreFinishedLikeOneByOne) {
  using Later = std::function<void(Model&, MutationWriter&, uint64_t first, std::span<const EntityType> kinds)>;
  struct Row {
    const char* name;
    Later later;
  };
  const Row rows[] = {
      {"one vertex deleted",
       [](Model&, MutationWriter& writer, uint64_t first, std::span<const EntityType> kinds) {
         writer.Delete(NthOf(EntityType::kVertex, 0, first, kinds));
       }},
      {"every record deleted",
       [](Model&, MutationWriter& writer, uint64_t first, std::span<const EntityType> kinds) {
         for (uint64_t id = first; id < first + kinds.size(); ++id) writer.Delete(EntityId(id));
       }},
      {"a vertex deleted by a nested scope",
       [](Model& model, MutationWriter&, uint64_t first, std::span<const EntityType> kinds) {
         // The nested writer works on the same state while the outer scope is still open, and
         // finishes before it. The outer scope must therefore cope with new records of its own
         // that another scope has deleted.
         MutationWriter nested(*model.GetState());
         nested.Delete(NthOf(EntityType::kVertex, 1, first, kinds));
         nested.Finish();
       }},
  };
  // More than 65,535 kinds, so the bulk side takes the path that can use several threads.
  const std::vector<EntityType> kinds = MixedKinds(70000);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Model bulk;
    Model serial;
    // Filled in loop order: index 0 is the bulk model's change set, index 1 the serial one's.
    std::vector<ModelChangeSet> changes;
    for (Model* model : {&bulk, &serial}) {
      changes.push_back(CommitEdit(*model, "Paste", [&](MutationWriter& writer) {
        const uint64_t context = writer.AddContext();
        // Read before any record is made, the entity count is the id the first new record will
        // get. Both paths need it, since the later step finds its records by offset from it.
        const uint64_t first = model->GetState()->entities.Count();
        if (model == &bulk) {
          // The callback depends on nothing but `kinds` and its position, so the order in which
          // positions are filled does not matter.
          writer.AddContents(context, kinds,
                             [&](uint64_t i, detail::EntityPayload& payload) { payload = PayloadOf(kinds[i], i); });
        } else {
          for (size_t i = 0; i < kinds.size(); ++i) {
            const EntityId id = writer.Create(kinds[i], PayloadOf(kinds[i], i));
            writer.SetMember(context, detail::MemberListOfType(kinds[i]), id, true);
            if (detail::IsElementType(kinds[i])) writer.SetMember(context, ListNumber::kElements, id, true);
          }
        }
        row.later(*model, writer, first, kinds);
      }));
    }
    EXPECT_EQ(changes[0].GetChangeKinds(), changes[1].GetChangeKinds());
    EXPECT_TRUE(std::ranges::equal(changes[0].GetChangedContextIndices(), changes[1].GetChangedContextIndices()));
    const auto expect_same = [&] {
      EXPECT_EQ(FirstDifference(Snapshot(*bulk.GetState()), Snapshot(*serial.GetState())), "");
    };
    // The same comparison runs after the commit, the undo and the redo, since a wrongly journalled
    // deletion may show in just one of these states.
    expect_same();
    for (Model* model : {&bulk, &serial}) ASSERT_TRUE(model->Undo().has_value());
    expect_same();
    for (Model* model : {&bulk, &serial}) ASSERT_TRUE(model->Redo().has_value());
    expect_same();
  }
}

// A run's stop skips the passes still to start, which suits work thrown away on a stop; a bulk write and the
// rollback that follows it are read afterwards, so under a stopped run they finish whole, as they do unstopped.
TEST(AddContents, ABulkWriteAndItsRollbackUnderAStoppedRunFinishWhole) {
  const std::vector<EntityType> kinds = MixedKinds(150000);
  struct Stops {
    bool write = false;
    bool rollback = false;
  };
  // Returns a snapshot of the model after the rollback. The checks inside use EXPECT, because
  // gtest's ASSERT macros need a function that returns void.
  const auto write_and_roll_back = [&](Stops stops) {
    Model model;
    CommitEdit(model, "Existing", [](MutationWriter& writer) { WriteTriangle(writer); });
    parallel::StopToken stopped;
    stopped.Stop(parallel::StopCause::kRequested);
    parallel::StopToken running;
    auto operation = model.BeginOperation("Paste");
    EXPECT_TRUE(operation.has_value());
    {
      // Declared before the writer, so it is destroyed after it and the chosen token covers the
      // writer's whole life. The unstopped case installs a token as well, so the runs differ in
      // the stop alone.
      const parallel::StopScope scope(stops.write ? &stopped : &running);
      MutationWriter writer(*model.GetState());
      const uint64_t context = writer.AddContext();
      writer.AddContents(context, kinds);
      const auto& vertices = model.GetState()->contexts[context].vertices;
      // Three of each 12 kinds are vertices, so 150,000 kinds give 37,500. Checked before the
      // rollback, as the lists are gone afterwards.
      EXPECT_EQ(vertices.size(), static_cast<size_t>(std::ranges::count(kinds, EntityType::kVertex)));
      EXPECT_TRUE(std::ranges::all_of(vertices, [&](EntityId id) {
        // Ids below 6 belong to the triangle in the first context, so one appearing here would be
        // an entry that was not filled in.
        return id.GetValue() >= 6 && model.GetState()->entities[id].type == EntityType::kVertex;
      }));
      writer.Finish();
    }
    {
      const parallel::StopScope scope(stops.rollback ? &stopped : &running);
      operation->Abort();
    }
    // Runs after both stop scopes have ended, so the check itself is not subject to the stop.
    ExpectValidModel(model);
    return Snapshot(*model.GetState());
  };
  const StateSnapshot unstopped = write_and_roll_back({});
  for (const Stops stops : {Stops{.write = true, .rollback = true}, Stops{.write = false, .rollback = true}}) {
    SCOPED_TRACE(stops.write ? "stopped while writing" : "stopped while rolling back");
    EXPECT_EQ(FirstDifference(write_and_roll_back(stops), unstopped), "");
  }
}

TEST(AddContents, NoKindsChangesNothingEvenForAContextThatDoesNotQualify) {
  Model model;
  auto operation = model.BeginOperation("Nothing");
  MutationWriter writer(*model.GetState());
  // Context 0 was not added by this writer, so a nonempty list would fail the check that the death
  // test below exercises.
  EXPECT_EQ(writer.AddContents(0, {}).GetValue(), 0u);
  EXPECT_TRUE(model.GetState()->history.scopes.back().IsEmpty());
}

void AddContentsTo(bool new_context, bool filled, EntityType kind) {
  // EXPECT_DEATH matches its pattern against the standard error of the dying process, so the
  // check's message has to go there.
  LogChecksToStderr();
  Model model;
  uint64_t context = 0;
  // This context is number 1 and belongs to a writer that has already finished; one added below is
  // number 2.
  CommitEdit(model, "Earlier", [&](MutationWriter& writer) { context = writer.AddContext(); });
  auto operation = model.BeginOperation("Paste");
  MutationWriter writer(*model.GetState());
  if (new_context) context = writer.AddContext();
  if (filled) WriteVertex(writer, {0, 0, 0}, context);
  // The kind under test comes second, after a valid one, so the kind check has to look beyond the
  // first entry.
  const std::vector<EntityType> kinds{EntityType::kVertex, kind};
  writer.AddContents(context, kinds);
}

TEST(AddContentsDeathTest, OnlyAnEmptyContextOfThisScopeTakesGeometryKinds) {
  struct Row {
    bool new_context;
    bool filled;
    EntityType kind;
    const char* logged;  // the failure line after "CHECK FAILED: " (a regular expression)
  };
  // The patterns match the source path and line number literally, so moving these checks within
  // MutationWriter means updating the numbers here.
  const Row rows[] = {
      {false, false, EntityType::kEdge,
       "std::ranges::find\\(journal.created_contexts, context\\) != journal.created_contexts.end\\(\\)  "
       "\\[src\\\\model\\\\src\\\\MutationWriter:221\\] context 1 was not added by this writer"},
      {true, true, EntityType::kEdge, "\\[src\\\\model\\\\src\\\\MutationWriter:225\\] context 2 already has contents"},
      {true, false, EntityType::kGroup,
       "CHECK FAILED: false  \\[src\\\\model\\\\src\\\\MutationWriter:249\\] a context's contents cannot hold "
       "entity kind 9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.logged);
    EXPECT_DEATH(AddContentsTo(row.new_context, row.filled, row.kind), row.logged);
  }
}

}  // namespace
}  // namespace model::test
