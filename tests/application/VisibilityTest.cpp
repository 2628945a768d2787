/*
 * Exercises hiding and unhiding of drawing elements through session actions, checking model
 * visibility, undo history and the document's hide records together. Tests prepare state either
 * directly on the model, which leaves no hide record, or through HideSelectionAction, which
 * appends one. Unhiding the last hide then goes through FindUnhideElements, whose answer depends
 * on the records, the undo position, the active context and what is still hidden. The scene,
 * document, host and outcome are inherited from the handler fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "application/edits/Visibility.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

class VisibilityTest : public HandlerTest {
 protected:
  // Commits the flag as an operation of its own, past the handlers, so document.hide_records gains
  // nothing. A failing ASSERT here returns from this helper and does not stop the calling test.
  void SetHiddenDirectly(const model::DrawingElement& element, bool hidden) {
    auto operation = Model().BeginOperation("Set up");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(element.SetHidden(*operation, hidden).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  // The hide leaves the element selected, so callers that need an empty selection clear it
  // afterwards.
  void HideAlone(const model::DrawingElement& element) {
    Select({element});
    Do(HideSelectionAction{});
  }
  Elements LastHidden() { return FindUnhideElements(Model(), Context(), document.hide_records, UnhideKind::kLast); }
  model::InstancePath Leaf(const model::DrawingElement& element) { return *scene.root.AttachLeaf(element); }
};

TEST_F(VisibilityTest, HidingAMixedSelectionHidesTheVisibleOnesInOneRememberedStep) {
  SetHiddenDirectly(scene.c, true);
  Select({scene.a, scene.b, scene.c});
  // Read after the direct hide of c, whose commit is a step of its own, so the +1 below measures
  // the action alone.
  const uint64_t undo_count = Model().GetUndoCount();

  Do(HideSelectionAction{});

  EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
  EXPECT_EQ(Model().GetUndoName(), "Hide");
  EXPECT_TRUE(scene.a.IsHidden());
  EXPECT_TRUE(scene.b.IsHidden());
  ASSERT_EQ(document.hide_records.size(), 1u);
  // Three elements were selected but two recorded: a record lists what the step changed, so c,
  // hidden before, stays out of it.
  EXPECT_EQ(document.hide_records[0].elements, (Elements{scene.a, scene.b}));
  EXPECT_EQ(document.hide_records[0].context, scene.root);
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});
  EXPECT_EQ(host.synchronizations, 1);
  // The visibility handlers leave the change for the session to notice.
  EXPECT_EQ(outcome, InputOutcome{});
  EXPECT_EQ(Selected().size(), 3u);
}

TEST_F(VisibilityTest, RequestsThatChangeNothingSucceedWithoutAnOperationOrACancel) {
  struct Case {
    std::string name;
    Elements selection;
    SessionAction action;
  };
  // Needed by the case that hides an already hidden element; the cases on a rely on it being
  // visible.
  SetHiddenDirectly(scene.c, true);
  const std::vector<Case> cases = {
      {"hide nothing selected", {}, HideSelectionAction{}},
      {"hide the hidden", {scene.c}, HideSelectionAction{}},
      {"unhide nothing selected", {}, UnhideAction{0}},
      {"unhide the visible", {scene.a}, UnhideAction{0}},
      {"unhide last without a hide", {}, UnhideAction{1}},
      {"show a shown element", {}, SetHiddenAction{Leaf(scene.a), false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.selection);
    const uint64_t revision = Model().GetRevision();
    EXPECT_TRUE(Run(c.action).has_value());
    EXPECT_EQ(Model().GetRevision(), revision);
  }
  EXPECT_TRUE(host.cancels.empty());
  EXPECT_EQ(host.synchronizations, 0);
  EXPECT_TRUE(document.hide_records.empty());
}

TEST_F(VisibilityTest, TargetsOutsideReachAreRefused) {
  // The path has to be made while c still exists; after the commit below it names an element that
  // is gone.
  const model::InstancePath erased = Leaf(scene.c);
  {
    auto operation = Model().BeginOperation("Erase");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(Model().GetRootEntities().EraseEntity(*operation, scene.c).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  struct Case {
    std::string name;
    SessionAction action;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"hide a selection of another context", HideSelectionAction{}, "Invalid selection"},
      {"unhide a selection of another context", UnhideAction{0}, "Invalid selection"},
      {"root path", SetHiddenAction{scene.root, true}, "Invalid visibility target"},
      {"erased element", SetHiddenAction{erased, true}, "Invalid visibility target"},
  };
  // The selection was made inside the group while the root stays active.
  ASSERT_TRUE(Context().selection.SetContext(GroupPath()).has_value());
  ASSERT_TRUE(Context().selection.Add(scene.inner).has_value());
  // With inner hidden, the unhide case has something it could show, so its refusal comes from the
  // foreign context and not from a lack of work.
  SetHiddenDirectly(scene.inner, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.action), std::unexpected(Error(5, c.message)));
  }
  EXPECT_TRUE(host.cancels.empty());
}

TEST_F(VisibilityTest, UnhideLastShowsTheNewestHideThatStillStands) {
  HideAlone(scene.a);
  HideAlone(scene.b);
  Select({});
  EXPECT_EQ(LastHidden(), Elements{scene.b});

  Do(UndoAction{});
  // The undone hide of b keeps its record, so the lookup must pass over it and land on a.
  EXPECT_EQ(LastHidden(), Elements{scene.a});
  Do(UnhideAction{1});
  EXPECT_FALSE(scene.a.IsHidden());
  EXPECT_EQ(Model().GetUndoName(), "Unhide");

  // Redoing the hide of b is impossible now, and the shown a leaves nothing to unhide.
  EXPECT_TRUE(LastHidden().empty());
  // Hides that were undone or shown again are skipped when looked up, not removed from the list.
  EXPECT_EQ(document.hide_records.size(), 2u);
}

TEST_F(VisibilityTest, UnhideLastSkipsHidesShownAgainAndHidesOfOtherContexts) {
  HideAlone(scene.a);
  HideAlone(scene.b);
  Select({});
  // Shown by an action and not by undo: the hide of b is still in the applied history, so the
  // lookup has to notice that b is visible.
  Do(SetHiddenAction{Leaf(scene.b), false});
  EXPECT_EQ(LastHidden(), Elements{scene.a});

  MoveTo(GroupPath());
  EXPECT_TRUE(LastHidden().empty());
}

TEST_F(VisibilityTest, HidingAContainerByPathWorksFromAnyContext) {
  MoveTo(GroupPath());
  Do(SetHiddenAction{GroupPath(), true});
  EXPECT_TRUE(scene.group.IsHidden());
  ASSERT_EQ(document.hide_records.size(), 1u);
  // The context is the one that holds the group, not the one active during the hide, so the record
  // is found after moving to the root.
  EXPECT_EQ(document.hide_records[0].context, scene.root);

  MoveTo(scene.root);
  EXPECT_EQ(LastHidden(), Elements{scene.group});
}

TEST_F(VisibilityTest, UnhideAllShowsEveryKindOfElementOfTheActiveContext) {
  for (const model::DrawingElement& element : Elements{scene.a, scene.guide, scene.component}) {
    SetHiddenDirectly(element, true);
  }
  // The counterexample: inner lies in the group's context, so unhiding all in the root must leave
  // it hidden.
  SetHiddenDirectly(scene.inner, true);
  // An empty record list is enough here, because kAll finds elements hidden without any record.
  const Elements all = FindUnhideElements(Model(), Context(), {}, UnhideKind::kAll);
  // The guide was hidden second of three, yet comes last, so the result does not follow the order
  // of hiding.
  EXPECT_EQ(all.back(), scene.guide);

  Do(UnhideAction{2});
  EXPECT_FALSE(scene.a.IsHidden());
  EXPECT_FALSE(scene.guide.IsHidden());
  EXPECT_FALSE(scene.component.IsHidden());
  EXPECT_TRUE(scene.inner.IsHidden());
  EXPECT_EQ(Model().GetUndoName(), "Unhide");
}

TEST_F(VisibilityTest, AHideBeyondTheCapDropsTheOldestUndoneRecordElseTheOldest) {
  const auto commit_units = [&](uint32_t decimals) {
    auto operation = Model().BeginOperation("Units");
    EXPECT_TRUE(operation.has_value());
    EXPECT_TRUE(Model().SetUnitSettings(*operation, {.lengthUnit = 2, .decimals = decimals}).has_value());
    EXPECT_TRUE(operation->Commit().has_value());
    return Model().GetHistoryPosition();
  };
  const uint64_t applied = commit_units(1);
  const uint64_t undone = commit_units(2);
  // Splits the two tokens: the position in applied still stands in the history, the one in undone
  // does not.
  ASSERT_TRUE(Model().Undo().has_value());

  struct Case {
    std::string name;
    std::vector<size_t> undone_at;
    size_t dropped;
  };
  // In the last case both 300 and 12 are undone; 12 is older and goes first, although it is listed
  // second.
  const std::vector<Case> cases = {
      {"every hide stands", {}, 0},
      {"one undone", {700}, 700},
      {"the oldest undone of two", {300, 12}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HideRecord> records;
    // Fills the list exactly to the cap, so the single hide below has to push one record out.
    for (size_t i = 0; i < kMaxHideRecords; ++i) {
      const bool is_undone = std::ranges::find(c.undone_at, i) != c.undone_at.end();
      // Element counts cycling through 0, 1, 2 make a shifted record visible.
      records.push_back({is_undone ? undone : applied, scene.root, Elements(i % 3, scene.b)});
    }
    std::vector<HideRecord> expected = records;
    // Dropping 700 moves record 701, with 701 % 3 = 2 elements, into slot 700; dropping 701 by
    // mistake would leave 1 there.
    expected.erase(expected.begin() + static_cast<ptrdiff_t>(c.dropped));
    document.hide_records = records;

    HideAlone(scene.a);

    ASSERT_EQ(document.hide_records.size(), kMaxHideRecords);
    EXPECT_EQ(document.hide_records.back().elements, Elements{scene.a});
    for (size_t i = 0; i + 1 < kMaxHideRecords; ++i) {
      ASSERT_EQ(document.hide_records[i].history_token, expected[i].history_token) << i;
      ASSERT_EQ(document.hide_records[i].elements.size(), expected[i].elements.size()) << i;
    }
    // Makes a visible again; otherwise the next case's hide would change nothing and add no
    // record.
    Do(UndoAction{});
  }
}

}  // namespace
}  // namespace application::test
