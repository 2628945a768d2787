/*
 * Drives a session through start-up, tasks and the handing of scenes to a fake presenter, and
 * checks which calls are refused and with which error. Text in `presenter.refusal` makes the
 * presenter turn a scene away, and clearing it lets the next offer through. A refused scene after
 * an edit leaves the model changed and readable but closed to further edits, until an undo or a
 * later frame gets a scene accepted. Errors come back as values, so the tests compare both code
 * and message.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "application/camera/DefaultCamera.h"
#include "session/SessionFixture.h"
#include "tools/Selection.h"

namespace application::session_test {
namespace {

const document::DocumentError kUnavailable{document::DocumentError::kUnavailable, "Document is unavailable"};

TEST(SessionStartTest, StartsWithAnEmptyDocumentInTheNewDocumentUnitsAndTheFirstCamera) {
  FakePresenter presenter;
  DocumentSession session(presenter);
  const units::UnitSettings inches{0, 2, false};
  // The units are set before Initialize because that call makes the first document, which takes
  // them over.
  session.SetNewDocumentUnits(inches);
  ASSERT_TRUE(session.Initialize().has_value());
  EXPECT_TRUE(session.IsDocumentEditable());
  EXPECT_EQ(session.GetModel().GetUnitSettings(), inches);
  EXPECT_TRUE(session.GetModel().GetRootEntities().GetElements().empty());
  EXPECT_EQ(session.GetCamera(), MakeDefaultCamera(std::nullopt, 1.0));
  EXPECT_EQ(presenter.taken, 1);
  EXPECT_FALSE(session.HasUnsavedChanges());
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);

  // Start-up is not repeatable once it has succeeded: the second call returns an error with code
  // 0.
  const auto again = session.Initialize();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), (document::DocumentError{0, "Session is already initialized"}));
}

TEST(SessionStartTest, ARefusedFirstSceneLeavesTheSessionShutDown) {
  FakePresenter presenter;
  presenter.refusal = "no device";
  DocumentSession session(presenter);
  const auto started = session.Initialize();
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().code, document::DocumentError::kNotInitialized);
  EXPECT_EQ(started.error().message, "Could not render the edited model: no device");
  EXPECT_FALSE(session.IsDocumentAvailable());
  presenter.refusal.clear();
  // The same session object is used again. Had the failed attempt left it half started, this call
  // would be refused as already initialized.
  EXPECT_TRUE(session.Initialize().has_value()) << "start-up may be tried again";
}

TEST(SessionStartTest, BeforeStartUpEveryActionAndTaskFails) {
  FakePresenter presenter;
  DocumentSession session(presenter);
  const document::DocumentError not_initialized{document::DocumentError::kNotInitialized, "Session is not initialized"};
  // Dismissing the context menu is in the list because it is accepted even inside a running task.
  // Before start-up it fails like the others.
  for (const SessionAction& action : {SessionAction(UndoAction{}), SessionAction(DismissContextMenuAction{}),
                                      SessionAction(NewDocumentAction{}), SessionAction(SelectToolAction{})}) {
    const auto applied = session.Apply(action);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error(), not_initialized);
  }
  const auto task = session.RunReadTask([](document::DocumentTask&) -> document::TaskResult { return {}; });
  ASSERT_FALSE(task.has_value());
  EXPECT_EQ(task.error(), not_initialized);
}

TEST_F(SessionTest, TasksFromAnotherThreadAreRefused) {
  document::TaskResult result;
  bool ran = false;
  // The join comes before `result` and `ran` are read, so the two threads never use them at the
  // same time, and the captured references stay valid while the thread runs.
  std::thread([&] {
    result = session.RunEditTask([&](document::DocumentTask&) -> document::TaskResult {
      ran = true;
      return {};
    });
  }).join();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (document::DocumentError{2, "Document task requires the owning thread"}));
  EXPECT_FALSE(ran);
}

TEST_F(SessionTest, ATaskInsideATaskIsRefusedButActionsOfLevelZeroRun) {
  document::TaskResult inner;
  document::TaskResult dismiss;
  document::TaskResult undo;
  // The results of the three inner calls are stored and checked only after the outer task has
  // ended. The outer task returns success, so a refused inner call does not make it fail by
  // itself.
  ASSERT_TRUE(session
                  .RunEditTask([&](document::DocumentTask&) -> document::TaskResult {
                    inner = session.RunReadTask([](document::DocumentTask&) -> document::TaskResult { return {}; });
                    dismiss = session.Apply(DismissContextMenuAction{});
                    undo = session.Apply(UndoAction{});
                    return {};
                  })
                  .has_value());
  ASSERT_FALSE(inner.has_value());
  EXPECT_EQ(inner.error(), kUnavailable);
  EXPECT_TRUE(dismiss.has_value());
  ASSERT_FALSE(undo.has_value());
  EXPECT_EQ(undo.error(), kUnavailable);
}

TEST_F(SessionTest, ATaskErrorIsReturnedAndAFailedSynchronisationWins) {
  const auto own = session.RunEditTask([](document::DocumentTask&) -> document::TaskResult {
    return std::unexpected(document::DocumentError{5, "nothing to do"});
  });
  ASSERT_FALSE(own.has_value());
  EXPECT_EQ(own.error().message, "nothing to do");

  presenter.refusal = "device lost";
  // The edge is committed before its scene is offered, so the refusal cannot take it back. The
  // caller gets the render error with code 3 although the model now holds the edge.
  const auto edited = DrawEdge(0);
  ASSERT_FALSE(edited.has_value());
  EXPECT_EQ(edited.error(), (document::DocumentError{3, "Could not render the edited model: device lost"}));
  EXPECT_EQ(session.GetErrorCount(), 1u);
  EXPECT_EQ(RootElementCount(), 1u) << "the edit stays committed";
}

TEST_F(SessionTest, ATaskThatThrowsStillSynchronisesAndFreesTheSession) {
  EXPECT_THROW((void)session.RunEditTask([](document::DocumentTask& task) -> document::TaskResult {
    auto operation = task.model.BeginOperation("Line");
    (void)task.model.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, {});
    (void)operation->Commit();
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  // Being editable shows that the session no longer counts the task as running. The matching
  // revision shows that the presenter received the committed edge despite the exception.
  EXPECT_TRUE(session.IsDocumentEditable());
  EXPECT_EQ(presenter.last_revision, session.GetModel().GetRevision());
}

TEST_F(SessionTest, AStaleSceneBlocksEditsButNotUndo) {
  presenter.refusal = "device lost";
  ASSERT_FALSE(DrawEdge(0).has_value());
  EXPECT_FALSE(session.IsDocumentEditable());
  EXPECT_TRUE(session.IsDocumentAvailable());

  const auto edit = DrawEdge(1);
  // The error is now kUnavailable and not the render error of the first edit, so the session
  // refused this edit because of its state. Reading stays possible, as the task below shows.
  ASSERT_FALSE(edit.has_value());
  EXPECT_EQ(edit.error(), kUnavailable);
  const auto zoom = session.Apply(ZoomExtentsAction{});
  ASSERT_FALSE(zoom.has_value());
  EXPECT_EQ(zoom.error(), kUnavailable);
  EXPECT_TRUE(session.RunReadTask([](document::DocumentTask&) -> document::TaskResult { return {}; }).has_value());

  // The presenter has to accept scenes again before the undo, because the undo also hands over a
  // new scene. That accepted scene is what makes the document editable again.
  presenter.refusal.clear();
  EXPECT_TRUE(session.Apply(UndoAction{}).has_value());
  EXPECT_TRUE(session.IsDocumentEditable());
  EXPECT_EQ(RootElementCount(), 0u);
}

TEST_F(SessionTest, ARefusedSceneIsRetriedEachFrameAndReportedOnce) {
  presenter.refusal = "device lost";
  ASSERT_FALSE(DrawEdge(0).has_value());
  // The count is taken after the failed edit, which made an offer of its own. The difference of 2
  // therefore belongs to the two updates, one offer for each.
  const int offered = presenter.offered;
  session.Update(800, 600, 1.0f);
  session.Update(800, 600, 1.0f);
  EXPECT_EQ(presenter.offered, offered + 2) << "the built scene is offered again";
  EXPECT_EQ(session.GetErrorCount(), 1u) << "the same message is not reported again";
  presenter.refusal.clear();
  session.Update(800, 600, 1.0f);
  EXPECT_TRUE(session.IsDocumentEditable());
  EXPECT_EQ(presenter.last_revision, session.GetModel().GetRevision());
}

TEST_F(SessionTest, DeferredCancelLeavesTheCancelToTheTask) {
  bool had_hook = false;
  ASSERT_TRUE(session
                  .RunEditTaskDeferCancel([&](document::DocumentTask& task) -> document::TaskResult {
                    // The hook is tested before it is called, since a plain edit task gets an
                    // empty one, as the second half shows. Code shared by both kinds of task must
                    // make the same test.
                    had_hook = static_cast<bool>(task.cancel_tool);
                    task.cancel_tool();
                    return {};
                  })
                  .has_value());
  EXPECT_TRUE(had_hook);
  ASSERT_TRUE(session
                  .RunEditTask([&](document::DocumentTask& task) -> document::TaskResult {
                    had_hook = static_cast<bool>(task.cancel_tool);
                    return {};
                  })
                  .has_value());
  EXPECT_FALSE(had_hook);
}

}  // namespace
}  // namespace application::session_test
