// Tests of the model handle: history queries, refused calls, lookups, material erasure and adoption.
#include <gtest/gtest.h>

#include <functional>

#include "EditTestSupport.h"
#include "core/detail/History.h"
#include "model/Model.h"

namespace model::test {
namespace {

// Drives the model through its public handle and checks history queries, errors of refused calls,
// the two change counters, lookups, material erasure and adoption of a ready-made state. Most
// tests commit an edit, call the handle and then compare either its answers or the state behind
// it. An operation left running blocks undo, redo and further operations, so tests end it, or let
// its handle go, before they continue.
TEST(Model, ANewModelHasNothingToUndoOrRedo) {
  Model model;
  EXPECT_FALSE(model.CanUndo());
  EXPECT_FALSE(model.CanRedo());
  EXPECT_FALSE(model.GetUndoName().has_value());
  EXPECT_FALSE(model.GetRedoName().has_value());
  EXPECT_EQ(model.GetHistoryPosition(), 0u);
  EXPECT_EQ(model.GetRevision(), 0u);
  // Position 0 is the start, before the first entry. No entry stands there, so it does not count
  // as applied.
  EXPECT_FALSE(model.IsHistoryPositionApplied(0));
  EXPECT_EQ(model.GetLengthUnit(), 4u);
  EXPECT_EQ(model.GetHistoryLimits().max_entries, 500u);
  // 268435456 bytes are 256 * 1024 * 1024, or 256 MiB.
  EXPECT_EQ(model.GetHistoryLimits().max_bytes, 268435456u);
  EXPECT_FALSE(model.TakePendingChanges().has_value());
  Model next;
  EXPECT_EQ(next.GetSerial(), model.GetSerial() + 1);
}

TEST(Model, RefusedCallsReportTheirCodeAndChangeNothing) {
  Model model;
  CommitEdit(model, "Point", [](MutationWriter& writer) { WriteVertex(writer, {0, 0, 0}); });
  auto operation = model.BeginOperation("Running");
  ASSERT_TRUE(operation.has_value());
  // Kept to show that a refused attempt to begin an operation uses up no token.
  const uint64_t next_token = model.GetState()->history.next_token;
  struct Row {
    const char* name;
    std::function<std::optional<ModelError>()> call;
    int32_t code;
    const char* message;
  };
  // Begin, undo and redo return different result types. This reduces each to its error, or to
  // nothing on success, so one table can hold the calls.
  auto error_of = [](auto result) -> std::optional<ModelError> {
    if (result) return std::nullopt;
    return result.error();
  };
  // The nested call also passes an empty name, yet nesting is the error reported: that check comes
  // before the one on the name.
  const Row rows[] = {
      {"nested", [&] { return error_of(model.BeginOperation("")); }, 4, "model operations cannot be nested"},
      {"undo during", [&] { return error_of(model.Undo()); }, 4, "cannot undo during a model operation"},
      {"redo during", [&] { return error_of(model.Redo()); }, 4, "cannot redo during a model operation"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto error = row.call();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, row.code);
    EXPECT_EQ(error->message, row.message);
  }
  EXPECT_EQ(model.GetState()->history.next_token, next_token);
  EXPECT_FALSE(model.CanUndo()) << "nothing can be undone during an operation";
  // The entry is still counted while CanUndo says no, so the two answers differ as long as an
  // operation runs.
  EXPECT_EQ(model.GetUndoCount(), 1u);
  EXPECT_TRUE(operation->IsActive());
  // The calls below would otherwise stop at the running operation and never reach the errors they
  // are meant to show.
  operation->Abort();

  const auto empty_name = model.BeginOperation("");
  ASSERT_FALSE(empty_name.has_value());
  EXPECT_EQ(empty_name.error().message, "model operation name cannot be empty");
  const auto redo = model.Redo();
  ASSERT_FALSE(redo.has_value());
  EXPECT_EQ(redo.error().code, ModelError::kNothingToReplay);
  EXPECT_EQ(redo.error().message, "there is no model operation to redo");
  // The first undo uses up the only entry, which leaves the second with nothing to take back.
  ASSERT_TRUE(model.Undo().has_value());
  const auto undo = model.Undo();
  ASSERT_FALSE(undo.has_value());
  EXPECT_EQ(undo.error().code, ModelError::kNothingToReplay);
  EXPECT_EQ(undo.error().message, "there is no model operation to undo");
}

TEST(Model, RevisionsAndPositionsFollowCommitUndoAndRedo) {
  Model model;
  CommitEdit(model, "Point", [](MutationWriter& writer) { WriteVertex(writer, {0, 0, 0}); });
  const uint64_t position = model.GetHistoryPosition();
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(model.GetUndoName(), "Point");
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_EQ(model.GetHistoryPosition(), 0u);
  EXPECT_EQ(model.GetRedoName(), "Point");
  EXPECT_FALSE(model.IsHistoryPositionApplied(position));
  ASSERT_TRUE(model.Redo().has_value());
  // Commit, undo and redo each advance the revision, giving 3, while the position went from 1 to 0
  // and back to 1. A position therefore identifies a place in the history and the revision does
  // not.
  EXPECT_EQ(model.GetRevision(), 3u);
  EXPECT_EQ(model.GetHistoryPosition(), position);
  EXPECT_TRUE(model.IsHistoryPositionApplied(position));
}

// The revision counts commits with changes, undos and redos; the edit stamp counts every non-empty finished scope
// and every non-empty replay, rollbacks and aborts included.
TEST(Model, RevisionAndEditStampCountTheirOwnSteps) {
  Model model;
  const detail::ModelState& state = *model.GetState();
  // Runs one operation that writes a point. The flags choose whether its outer scope is finished
  // or rolled back, whether the operation commits or aborts, and whether a second scope is opened
  // and finished inside the first.
  auto move_point = [&](bool finish, bool commit, bool nested) {
    auto operation = model.BeginOperation("Step");
    {
      MutationWriter writer(*model.GetState());
      WriteVertex(writer, {0, 0, 0});
      if (nested) {
        MutationWriter inner(*model.GetState());
        WriteVertex(inner, {1, 0, 0});
        inner.Finish();
      }
      // Without this the writer is destroyed unfinished and takes its point back. The commit then
      // finds no change: the stamp rises by 1 for the rollback and the revision stays.
      if (finish) writer.Finish();
    }
    if (commit) {
      ASSERT_TRUE(operation->Commit().has_value());
    } else {
      operation->Abort();
    }
  };
  struct Row {
    const char* name;
    std::function<void()> step;
    uint64_t revision;
    uint64_t stamp;
  };
  // The rows share one model and depend on their order: the undo needs the commits before it and
  // the redo needs the undo. The numbers are increases, not totals. An abort adds 2 to the stamp,
  // one for the finished scope and one for taking it back.
  const Row rows[] = {
      {"commit", [&] { move_point(true, true, false); }, 1, 1},
      {"commit of nested scopes", [&] { move_point(true, true, true); }, 1, 2},
      {"undo", [&] { ASSERT_TRUE(model.Undo().has_value()); }, 1, 1},
      {"redo", [&] { ASSERT_TRUE(model.Redo().has_value()); }, 1, 1},
      {"abort", [&] { move_point(true, false, false); }, 0, 2},
      {"rolled-back scope", [&] { move_point(false, true, false); }, 0, 1},
      {"nothing changed", [&] { CommitEdit(model, "Nothing", [](MutationWriter&) {}); }, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint64_t revision = model.GetRevision();
    const uint64_t stamp = model.GetEditStamp();
    row.step();
    EXPECT_EQ(model.GetRevision() - revision, row.revision);
    EXPECT_EQ(model.GetEditStamp() - stamp, row.stamp);
    EXPECT_EQ(model.GetEditStamp(), state.edit_stamp);
  }
}

TEST(Model, LookupsFindOnlyLiveRecordsOfTheRightType) {
  Model model;
  EntityId vertex;
  EntityId definition;
  EntityId erased;
  CommitEdit(model, "Setup", [&](MutationWriter& writer) {
    vertex = WriteVertex(writer, {0, 0, 0});
    definition = WriteDefinition(writer, writer.AddContext());
    // Created and deleted in the same commit. Its id was handed out and its record remains in the
    // store, but the lookup must treat it as absent.
    erased = WriteVertex(writer, {1, 0, 0});
    writer.Delete(erased);
  });
  ASSERT_TRUE(model.FindEntity(vertex).has_value());
  EXPECT_EQ(model.FindEntity(vertex)->GetType(), EntityType::kVertex);
  EXPECT_FALSE(model.FindEntity(erased).has_value());
  EXPECT_FALSE(model.FindEntity(EntityId(1000)).has_value());
  EXPECT_FALSE(model.FindEntity(EntityId::None()).has_value());
  EXPECT_TRUE(model.FindComponentDefinition(definition).has_value());
  // The id belongs to a live record, so it is the type that makes this lookup fail.
  EXPECT_FALSE(model.FindComponentDefinition(vertex).has_value());
  ASSERT_EQ(model.GetDefinitions().size(), 1u);
  EXPECT_EQ(model.GetDefinitions()[0].GetId(), definition);
}

TEST(Model, ErasingAMaterialClearsItFromItsUsers) {
  Model model;
  EntityId material;
  std::vector<EntityId> triangle;
  EntityId face;
  EntityId group;
  // Gives the material three kinds of user: an edge and a face in an inner context, and a group.
  // Erasing has to reach each of them, across contexts.
  CommitEdit(model, "Paint", [&](MutationWriter& writer) {
    material = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
    writer.SetMember(0, ListNumber::kMaterials, material, true);
    const uint64_t inner = writer.AddContext();
    triangle = WriteTriangle(writer, inner);
    writer.Edit(triangle[3])
        .payload.Get<detail::EdgeRecord>()
        .attributes.Set(&detail::EdgeAttributes::material, material);
    face = WriteTriangleFace(writer, triangle, inner, material);
    detail::ContainerRecord container;
    container.material = material;
    group = WriteContainer(writer, EntityType::kGroup, std::move(container));
  });
  const Material handle(model.GetState(), material);
  Model other;
  // The same id number bound to another model's state, so only the owning model can tell the two
  // handles apart.
  const Material foreign(other.GetState(), material);
  {
    auto operation = model.BeginOperation("Refused");
    ModelOperation inert(model.GetState(), 0);
    struct Row {
      const char* name;
      const ModelOperation* operation;
      const Material* material;
      int32_t code;
      const char* message;
    };
    const Row rows[] = {
        {"no active operation", &inert, &handle, ModelError::kInvalidState, "invalid model operation"},
        {"a handle of another model", &*operation, &foreign, ModelError::kInvalidEntity,
         "material must belong to this model"},
        {"not a material", &*operation, nullptr, ModelError::kInvalidEntity, "material must belong to this model"},
    };
    // Stands in for the null pointer in the last row: a live entity of this model that is not a
    // material.
    const Material vertex(model.GetState(), triangle[0]);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const auto refused = model.EraseMaterial(*row.operation, row.material ? *row.material : vertex);
      ASSERT_FALSE(refused.has_value());
      EXPECT_EQ(refused.error().code, row.code);
      EXPECT_EQ(refused.error().message, row.message);
    }
    // The refusals must leave no trace in the open operation, which is aborted when its handle
    // leaves this block. The next operation can begin only after that.
    EXPECT_FALSE(operation->HasChanges());
  }
  auto operation = model.BeginOperation("Erase material");
  ASSERT_TRUE(model.EraseMaterial(*operation, handle).has_value());
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  EXPECT_FALSE(handle.IsValid());
  const detail::ModelState& state = *model.GetState();
  EXPECT_TRUE(state.materials.empty());
  EXPECT_FALSE(state.entities[triangle[3]].payload.Get<detail::EdgeRecord>().attributes->material.has_value());
  EXPECT_FALSE(state.entities[face].payload.Get<detail::FaceRecord>().attributes->material.has_value());
  EXPECT_FALSE(state.entities[group].payload.Get<detail::ContainerRecord>().material.has_value());
  // Context 1 holds the edge and the face, which merely lose their material. The material itself
  // was listed under context 0, whose kinds include metadata as well.
  EXPECT_EQ(changes->GetContextChangeKinds(1), ChangeCategory::kAppearance);
  EXPECT_EQ(changes->GetContextChangeKinds(0), ChangeCategory::kAppearance | ChangeCategory::kMetadata);
  ASSERT_TRUE(model.Undo().has_value());
  // The handle was made before the erasure. The undo revives the record under its old id, so the
  // same handle works again and the users point to the same material.
  EXPECT_TRUE(handle.IsValid());
  EXPECT_EQ(state.entities[triangle[3]].payload.Get<detail::EdgeRecord>().attributes->material, material);
  EXPECT_EQ(state.entities[face].payload.Get<detail::FaceRecord>().attributes->material, material);
  EXPECT_EQ(state.entities[group].payload.Get<detail::ContainerRecord>().material, material);
}

TEST(Model, AdoptingAStateRebuildsItsBounds) {
  auto state = std::make_shared<detail::ModelState>();
  {
    auto& vertices = state->contexts[0].vertices;
    for (const double x : {-2.0, 3.0}) {
      const EntityId id = state->entities.Append({EntityType::kVertex, false, detail::VertexRecord{{x, x, 1}}});
      vertices.Insert(id);
    }
    // The records were put in place without a writer, so the owner table has to be brought up to
    // date by hand before the state is adopted.
    state->RebuildOwnerTable();
  }
  const Model model = Model::Adopt(state);
  ASSERT_TRUE(state->context_derived[0].bounds.has_value());
  // The points are (-2, -2, 1) and (3, 3, 1), so the box spans -2 to 3 in x and y and is flat at 1
  // in z.
  EXPECT_EQ(state->context_derived[0].bounds->min, (cgmath::Point3<double>{-2, -2, 1}));
  EXPECT_EQ(state->context_derived[0].bounds->max, (cgmath::Point3<double>{3, 3, 1}));
  ASSERT_EQ(state->element_bounds.Size(), 2u);
  EXPECT_TRUE(state->element_bounds.Bounds(state->entities, EntityId{1}).has_value());
  // The model works on the very state it was given and not on a copy, so the caller's pointer sees
  // the rebuilt bounds.
  EXPECT_EQ(model.GetState(), state);
}

}  // namespace
}  // namespace model::test
