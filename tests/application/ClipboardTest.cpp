/*
 * Drives the copy, cut, paste and delete actions through the handler fixture and checks what each
 * leaves behind in the selection, the clipboard, the undo history and the calls recorded by the
 * host. A test first sets a selection and an active context, then sends actions with Do, or with
 * Run where the returned result itself is compared. The outcome flags and the host's records carry
 * over from one action to the next, so several tests clear them before the action they want to
 * judge.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "application/edits/ClipboardEdits.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

class ClipboardTest : public HandlerTest {
 protected:
  // Where the selected edges lie in the world, start and end of each.
  std::vector<P3> SelectedWorldPoints() {
    // The transformation comes from whichever path is active at the time of the call. Points taken
    // before and after a change of context can therefore be compared, although the edges' own
    // coordinates belong to different containers.
    const cgmath::Affine3<double> to_world = Context().path.GetTransformation();
    std::vector<P3> points;
    for (const model::DrawingElement& element : Selected()) {
      // The element is rewrapped as an edge without a look at its type, so callers must have only
      // edges selected.
      const model::Edge edge(element.GetState(), element.GetId());
      points.push_back(to_world(edge.GetStart().GetPosition()));
      points.push_back(to_world(edge.GetEnd().GetPosition()));
    }
    return points;
  }
  // Two groups nested in the root, each squeezing x a million times: the inner one cannot be inverted.
  model::InstancePath SqueezedPath() {
    auto operation = Model().BeginOperation("Squeeze");
    EXPECT_TRUE(operation.has_value());
    model::InstancePath path = scene.root;
    // Each pass scales x by 1e-6 inside the group of the pass before, so from the innermost group
    // to the root the factors multiply to 1e-18.
    for (int depth = 0; depth < 3; ++depth) {
      const model::Group group = path.GetEntities().AddGroup(*operation).value();
      EXPECT_TRUE(group.SetTransformation(*operation, cgmath::Affine3<double>::Scaling(1e-6, 1, 1)).has_value());
      // Moving the path into the new group makes the next pass nest inside it, and leaves the
      // returned path at the innermost one.
      path = *path.Append(group);
    }
    EXPECT_TRUE(operation->Commit().has_value());
    return path;
  }
};

TEST_F(ClipboardTest, PasteInPlaceAfterLeavingTheGroupPutsTheCopiesWhereTheOriginalsAre) {
  MoveTo(GroupPath());
  Select({scene.inner});
  // Measured while the group is still the active context; after the move to the root the same call
  // would apply another transformation.
  const std::vector<P3> original = SelectedWorldPoints();
  Do(CopyAction{});
  EXPECT_TRUE(outcome.changed);
  EXPECT_FALSE(outcome.model_changed);

  MoveTo(scene.root);
  const uint64_t undo_count = Model().GetUndoCount();
  const size_t root_elements = Model().GetRootEntities().GetElements().size();
  // The copy has already set the changed flag, so the outcome is cleared to show what the paste
  // alone reports.
  outcome = {};
  Do(PasteInPlaceAction{});

  EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
  EXPECT_EQ(Model().GetUndoName(), "Paste in Place");
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_TRUE(Model().GetRootEntities().Contains(Selected()[0]));
  // This compares coordinates exactly and in order, start before end, with no tolerance.
  EXPECT_EQ(SelectedWorldPoints(), original);
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});
  EXPECT_EQ(host.selected_tools, std::vector{tools::ToolKind::kSelect});
  EXPECT_TRUE(outcome.model_changed);

  Do(UndoAction{});
  EXPECT_EQ(Model().GetRootEntities().GetElements().size(), root_elements);
}

TEST_F(ClipboardTest, EachPasteInPlaceIsItsOwnStepSelectingItsCopies) {
  Select({scene.a, scene.b});
  Do(CopyAction{});
  Do(PasteInPlaceAction{});
  const Elements first = Selected();
  Do(PasteInPlaceAction{});
  const Elements second = Selected();

  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 2u);
  for (const model::DrawingElement& element : second) EXPECT_EQ(std::ranges::count(first, element), 0);
  Do(UndoAction{});
  // One undo removes only the second paste. The first is still on top of the history under the
  // same name, which would not hold if the two had been merged into one step.
  EXPECT_EQ(Model().GetUndoName(), "Paste in Place");
}

TEST_F(ClipboardTest, PasteInPlaceIntoAContextThatCannotBeInvertedPastesNothing) {
  Select({scene.a});
  Do(CopyAction{});
  const model::InstancePath squeezed = SqueezedPath();
  MoveTo(squeezed);
  // Read after SqueezedPath has committed its own operation, so that step is not mistaken for one
  // made by the paste.
  const uint64_t undo_count = Model().GetUndoCount();

  EXPECT_EQ(Run(PasteInPlaceAction{}), std::unexpected(Error(5, "Paste requires a finite invertible transform")));
  EXPECT_TRUE(squeezed.GetEntities().GetElements().empty());
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  EXPECT_TRUE(host.selected_tools.empty());
  EXPECT_FALSE(outcome.model_changed);
}

TEST_F(ClipboardTest, CutIsOneCutStepAndItsUndoKeepsTheClipboard) {
  Select({scene.a, scene.b});
  const uint64_t undo_count = Model().GetUndoCount();
  Do(CutAction{});

  EXPECT_FALSE(scene.a.IsValid());
  EXPECT_FALSE(scene.b.IsValid());
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
  EXPECT_EQ(Model().GetUndoName(), "Cut");
  EXPECT_TRUE(outcome.changed);
  EXPECT_TRUE(outcome.model_changed);
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});

  Do(UndoAction{});
  EXPECT_TRUE(scene.a.IsValid());
  // Undo brings the erased elements back but does not rewind the clipboard, so the paste that
  // follows still yields both copies.
  EXPECT_TRUE(state.HasClipboard());
  Do(PasteInPlaceAction{});
  EXPECT_EQ(Selected().size(), 2u);
}

TEST_F(ClipboardTest, ACutWhoseSceneFailsToFollowStillFillsTheClipboard) {
  Select({scene.a});
  // The host is set to fail when it is asked to follow the edit. By then the edge has been erased
  // and the clipboard filled, and neither is rolled back.
  host.sync_result = std::unexpected(Error(3, "scene failed"));
  EXPECT_EQ(Run(CutAction{}), std::unexpected(Error(3, "scene failed")));
  EXPECT_FALSE(scene.a.IsValid());
  EXPECT_TRUE(state.HasClipboard());
  // An error result does not mean an unchanged model: the flag is set even though Run returns the
  // failure.
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(ClipboardTest, SelectionsOutsideTheActiveContextAreNeitherCopiedNorErased) {
  Select({scene.a});
  Do(CopyAction{});
  const ClipboardEntry kept = *state.clipboard;
  // Assigning the path directly changes the context and leaves the root edge selected, which is
  // the mismatch these cases need.
  document.context.path = GroupPath();
  struct Case {
    std::string name;
    SessionAction action;
    std::string message;
  };
  // The message is kept per case because delete words its refusal differently from copy and cut.
  const std::vector<Case> cases = {
      {"copy", CopyAction{}, "Selection is outside the active context"},
      {"cut", CutAction{}, "Selection is outside the active context"},
      {"delete", DeleteSelectionAction{}, "Selection is outside the active drawing context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.action), std::unexpected(Error(5, c.message)));
    EXPECT_TRUE(scene.a.IsValid());
    EXPECT_EQ(state.clipboard->snapshot, kept.snapshot);
  }
  EXPECT_TRUE(host.cancels.empty());
}

TEST_F(ClipboardTest, RequestsWithNothingToWorkOnSucceedAndLeaveEverythingAsItWas) {
  Select({scene.a});
  Do(CopyAction{});
  const ClipboardEntry kept = *state.clipboard;
  Select({});
  // Cleared so that the comparison with a default InputOutcome below covers just the three
  // requests made with an empty selection.
  outcome = {};
  for (const SessionAction& action :
       {SessionAction(CopyAction{}), SessionAction(CutAction{}), SessionAction(DeleteSelectionAction{})}) {
    EXPECT_TRUE(Run(action).has_value());
  }
  EXPECT_EQ(state.clipboard->snapshot, kept.snapshot);
  EXPECT_EQ(outcome, InputOutcome{});

  state.clipboard.reset();
  const uint64_t revision = Model().GetRevision();
  for (const SessionAction& action : {SessionAction(PasteAction{}), SessionAction(PasteInPlaceAction{})}) {
    EXPECT_TRUE(Run(action).has_value());
  }
  EXPECT_EQ(Model().GetRevision(), revision);
  EXPECT_TRUE(host.cancels.empty());
  EXPECT_TRUE(host.pasted.empty());
}

TEST_F(ClipboardTest, PasteHandsTheClipboardToThePasteTool) {
  Select({scene.a});
  Do(CopyAction{});
  outcome = {};

  EXPECT_EQ(Run(PasteAction{}), std::unexpected(Error(4, "Tool is not registered")));
  EXPECT_FALSE(outcome.changed);

  // Until this is set the host refuses the paste; an empty result stands for success.
  host.paste_result = {};
  Do(PasteAction{});
  EXPECT_TRUE(outcome.changed);
  // The refused attempt is counted too: the clipboard reaches the host, and the running tool is
  // cancelled, before it is known whether the paste is accepted.
  ASSERT_EQ(host.pasted.size(), 2u);
  EXPECT_EQ(host.pasted[1].snapshot, state.clipboard->snapshot);
  EXPECT_EQ(host.cancels, (std::vector{tools::CancelReason::kFocusLost, tools::CancelReason::kFocusLost}));
}

TEST_F(ClipboardTest, DeleteSelectionErasesInOneStepAndClearsTheSelection) {
  Select({scene.a, scene.group});
  Do(DeleteSelectionAction{});
  EXPECT_FALSE(scene.a.IsValid());
  EXPECT_FALSE(scene.group.IsValid());
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Model().GetUndoName(), "Delete selection");
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(ClipboardTest, DeleteGuidesErasesTheGuidesOfTheActiveContextOnly) {
  Do(DeleteGuidesAction{});
  EXPECT_FALSE(scene.guide.IsValid());
  EXPECT_EQ(Model().GetUndoName(), "Delete guides");
  EXPECT_TRUE(outcome.model_changed);

  // Two requests follow that find no guides, one in the root where they are already gone and one
  // inside the group. Neither may add an undo step or cancel the running tool.
  const uint64_t undo_count = Model().GetUndoCount();
  host.cancels.clear();
  Do(DeleteGuidesAction{});
  MoveTo(GroupPath());
  Do(DeleteGuidesAction{});
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  EXPECT_TRUE(host.cancels.empty());
}

}  // namespace
}  // namespace application::test
