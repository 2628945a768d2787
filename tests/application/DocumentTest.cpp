/*
 * Checks how a document tracks unsaved changes, its paths and its pending changes, and how it runs
 * tasks on the model it holds. Edits go through Edit, which wraps a callback in RunTask and hands
 * it the task's mutable model, while results are read back through the document's own accessors.
 * The saved state is a position in the undo history, so the tests of the modified flag depend on
 * the exact order of edits, undos, redos and saves. The later tests cover what a task is given and
 * when it is refused without being called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "application/document/Document.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/InstancePath.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace document {
namespace {

// Expected both for a task started inside another and for one started on another thread.
const DocumentError kUnavailable{DocumentError::kUnavailable, "Document is unavailable for a task"};

// Adds one edge of length 1 along y at the given x, as a single undo step. A failed ASSERT leaves
// only this helper, so the calling test goes on.
void DrawEdge(model::Model& model, double x) {
  auto operation = model.BeginOperation("Line");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(model.GetRootEntities().AddEdge(*operation, {x, 0, 0}, {x, 1, 0}, std::nullopt, {}).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
}

// Edits the model as a task would; the document offers the model to tasks only.
void Edit(Document& document, const std::function<void(model::Model&)>& edit) {
  // The edit is captured by reference, which is enough because the task has run by the time
  // RunTask returns. The lambda reports success whatever the edit did, so the check below catches
  // only a refusal by the document.
  const TaskResult result = document.RunTask([&](DocumentTask& task) -> TaskResult {
    edit(task.model);
    return {};
  });
  ASSERT_TRUE(result.has_value());
}

// Takes the model alone so that it can be passed to Edit by name, as Redo can.
void Undo(model::Model& model) {
  ASSERT_TRUE(model.Undo().has_value());
}
void Redo(model::Model& model) {
  ASSERT_TRUE(model.Redo().has_value());
}

TEST(DocumentTest, ANewDocumentIsNotModifiedAndHasNoPath) {
  const Document document(model::Model(), {});
  EXPECT_FALSE(document.IsModified());
  EXPECT_TRUE(document.GetPath().empty());
  EXPECT_TRUE(document.GetSourcePath().empty());
  EXPECT_TRUE(document.GetModel().GetRootEntities().GetElements().empty());
}

TEST(DocumentTest, ModifiedFollowsTheHistoryPositionBackAndForth) {
  Document document(model::Model(), "house.qrvl");
  // The new document counts as saved at the empty history. This edit moves one step past it, the
  // undo returns to it and the redo leaves it again.
  Edit(document, [](model::Model& model) { DrawEdge(model, 0); });
  EXPECT_TRUE(document.IsModified());
  Edit(document, Undo);
  EXPECT_FALSE(document.IsModified()) << "back on the saved step";
  Edit(document, Redo);
  EXPECT_TRUE(document.IsModified());

  // Moves the saved position to the step with the edge, so the same undo that gave an unmodified
  // document above now gives a modified one.
  document.MarkSaved("house.qrvl");
  EXPECT_FALSE(document.IsModified());
  Edit(document, Undo);
  EXPECT_TRUE(document.IsModified()) << "the saved step is now the one with the edge";
}

TEST(DocumentTest, MarkModifiedHoldsThroughUndoAndRedoUntilSaved) {
  Document document(model::Model(), "recovered.qrvl");
  Edit(document, [](model::Model& model) { DrawEdge(model, 0); });
  document.MarkSaved("recovered.qrvl");
  // The document stands exactly on its saved step here, so the history position alone would call
  // it unmodified. The mark has to be kept apart from that position.
  document.MarkModified();
  EXPECT_TRUE(document.IsModified());
  Edit(document, Undo);
  EXPECT_TRUE(document.IsModified());
  // Lands on the saved step again, where only the mark can still report a change.
  Edit(document, Redo);
  EXPECT_TRUE(document.IsModified());
  document.MarkSaved("recovered.qrvl");
  EXPECT_FALSE(document.IsModified());
}

TEST(DocumentTest, SavingElsewhereKeepsTheSourcePath) {
  Document document(model::Model(), "first.qrvl");
  // Only the path follows the save; the source path stays the one given at construction.
  document.MarkSaved("second.qrvl");
  EXPECT_EQ(document.GetPath(), std::filesystem::path("second.qrvl"));
  EXPECT_EQ(document.GetSourcePath(), std::filesystem::path("first.qrvl"));
}

TEST(DocumentTest, PendingChangesAreTakenOnce) {
  Document document(model::Model(), {});
  // Takes whatever construction may have left pending, so that the first take after the edit
  // reports the edge alone.
  document.TakePendingChanges();
  Edit(document, [](model::Model& model) { DrawEdge(model, 0); });
  EXPECT_TRUE(document.TakePendingChanges().has_value());
  EXPECT_FALSE(document.TakePendingChanges().has_value());
}

// A bare document runs every kind of task alike and hands back the task's own result.
TEST(DocumentTest, EverySlotRunsTheTaskAndReturnsItsResult) {
  // Pointers to members of the base class, called through a TaskHost reference. A further kind of
  // task is covered only once it is added to this list.
  const std::vector<TaskResult (TaskHost::*)(const Task&)> slots{&TaskHost::RunEditTask, &TaskHost::RunReadTask,
                                                                 &TaskHost::RunEditTaskKeepTool,
                                                                 &TaskHost::RunEditTaskDeferCancel};
  Document document(model::Model(), {});
  TaskHost& host = document;
  // Differs in kind from the unavailable error, so finding it in the result proves that it came
  // from the task and not from the document.
  const DocumentError own{DocumentError::kRejected, "the task's own refusal"};
  for (const auto slot : slots) {
    int calls = 0;
    const TaskResult result = (host.*slot)([&](DocumentTask& task) -> TaskResult {
      ++calls;
      // Compares addresses: the task works on the document's own model, not on a copy.
      EXPECT_EQ(&task.model, &document.GetModel());
      // The selection is the one inside the context, so a change made through either is seen
      // through both.
      EXPECT_EQ(&task.selection, &task.context.selection);
      EXPECT_FALSE(task.cancel_tool) << "a bare document has no tool to cancel";
      return std::unexpected(own);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, std::unexpected(own));
  }
}

TEST(DocumentTest, ATaskInsideATaskIsRefusedWhileTheOuterGoesOn) {
  Document document(model::Model(), {});
  bool inner_called = false;
  TaskResult inner = {};
  const TaskResult outer = document.RunEditTask([&](DocumentTask& task) -> TaskResult {
    // Started on the same thread while the outer task is still running. It returns an error at
    // once instead of waiting, which would never end here.
    inner = document.RunReadTask([&](DocumentTask&) -> TaskResult {
      inner_called = true;
      return {};
    });
    // Drawn after the refusal to show that the outer task can still edit and that its edit is
    // kept.
    DrawEdge(task.model, 0);
    return {};
  });
  EXPECT_TRUE(outer.has_value());
  EXPECT_EQ(inner, std::unexpected(kUnavailable));
  EXPECT_FALSE(inner_called);
  EXPECT_EQ(document.GetModel().GetRootEntities().GetEdges().size(), 1u);
}

TEST(DocumentTest, ATaskFromAnotherThreadIsRefusedUncalled) {
  Document document(model::Model(), {});
  bool called = false;
  TaskResult result = {};
  // No other task is running, so the thread alone is the reason for the refusal. Both captured
  // variables are read only after the join, which orders the accesses.
  std::thread other([&] {
    result = document.RunEditTask([&](DocumentTask&) -> TaskResult {
      called = true;
      return {};
    });
  });
  other.join();
  EXPECT_EQ(result, std::unexpected(kUnavailable));
  EXPECT_FALSE(called);
}

TEST(DocumentTest, EachTaskStartsWithAnEmptySelectionAtTheRoot) {
  Document document(model::Model(), {});
  Edit(document, [](model::Model& model) { DrawEdge(model, 0); });
  ASSERT_TRUE(document
                  .RunEditTask([](DocumentTask& task) -> TaskResult {
                    const model::DrawingElement edge = task.model.GetRootEntities().GetEdges().front();
                    // The edge must really be added, or the empty selection in the next task would
                    // prove nothing.
                    EXPECT_EQ(task.selection.Add(edge), true);
                    return {};
                  })
                  .has_value());
  ASSERT_TRUE(document
                  .RunEditTask([](DocumentTask& task) -> TaskResult {
                    EXPECT_TRUE(task.selection.GetElements().empty());
                    EXPECT_TRUE(task.context.path.IsRoot());
                    EXPECT_EQ(task.selection.GetContext(), task.context.path);
                    return {};
                  })
                  .has_value());
}

// Busy is cleared on the way out, so the next task runs.
TEST(DocumentTest, ATaskThatThrowsLeavesTheDocumentUsable) {
  Document document(model::Model(), {});
  EXPECT_THROW(document.RunEditTask([](DocumentTask&) -> TaskResult { throw std::runtime_error("task broke"); }),
               std::runtime_error);
  // Calling an empty std::function throws bad_function_call. Getting that far also shows that the
  // first throw had freed the document, since a busy one would have returned the unavailable
  // error.
  EXPECT_THROW(document.RunEditTask(Task()), std::bad_function_call);
  EXPECT_TRUE(document.RunEditTask([](DocumentTask&) -> TaskResult { return {}; }).has_value());
}

TEST(DocumentTest, AnInvalidModelFailsEveryTaskWithItsMessage) {
  Document document(model::Model(), {});
  // The local takes over the model's contents and destroys them when the lambda ends. This task
  // itself still succeeds; the next one meets the emptied model.
  Edit(document, [](model::Model& model) { const model::Model taken = std::move(model); });
  bool called = false;
  const TaskResult result = document.RunReadTask([&](DocumentTask&) -> TaskResult {
    called = true;
    return {};
  });
  EXPECT_EQ(result, std::unexpected(DocumentError{DocumentError::kFailed, "model is not valid"}));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace document
