/*
 * Checks what happens to candidates after they are found: how they are ordered, which visible one
 * is chosen, and how a lock line or constraint plane refuses or moves them. Ordering compares
 * class, then whether the kind is Snap, then screen distance, then depth. The choice sorts the
 * list in that order and takes the first entry that is visible or needs no test. The filter works
 * on one candidate at a time, and a moved candidate remembers its source in a variant whose
 * alternative follows the source's kind.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "InferenceFixture.h"
#include "detail/CandidateFilter.h"
#include "detail/CandidateRanking.h"
#include "detail/InferenceRecord.h"

namespace {

using viewport::InferenceType;
using viewport::detail::Candidate;
using viewport::detail::CandidateEntry;
using viewport::detail::CandidateList;
using viewport::detail::InferredEdge;
using viewport::detail::InferredVertex;
using viewport::test::P3;
using viewport::test::PlainCandidate;
using viewport::test::Transform;
using viewport::test::V3;
using Plane = cgmath::Plane3<double>;

Candidate Ranked(InferenceType kind, int32_t rank_class, float distance, double depth = 10) {
  Candidate candidate = PlainCandidate(kind, {0, 0, 0}, rank_class);
  candidate.screenDistance = distance;
  candidate.viewDepth = depth;
  return candidate;
}

// The check point is copied out before the candidate is moved into the entry. Without an explicit
// one it is the candidate's position, so a test that changes the position must do so before
// calling this.
CandidateEntry Entry(Candidate candidate, bool needs_test = true, std::optional<P3> check = std::nullopt) {
  const P3 check_point = check.value_or(candidate.position);
  return CandidateEntry{std::move(candidate), check_point, needs_test, false};
}

TEST(CandidateRankingTest, ClassThenSnapThenDistanceThenDepth) {
  struct Case {
    const char* name;
    Candidate first;
    Candidate second;
    bool first_before;
    bool second_before;
  };
  // Snap loses only within its class: at 0.5 pixels it falls behind a Midpoint at 7, yet it beats
  // an On Edge of class 2 at 0. Distance outranks depth, so 2 pixels at depth 50 beats 3 pixels at
  // depth 1. The kinds in the last case differ, but neither comes first.
  const Case cases[] = {
      {"a Midpoint far away before a Snap point close by", Ranked(InferenceType::Midpoint, 1, 7),
       Ranked(InferenceType::Snap, 1, 0.5f), true, false},
      {"a Snap point before an On Edge of the next class", Ranked(InferenceType::Snap, 1, 0.5f),
       Ranked(InferenceType::OnEdge, 2, 0), true, false},
      {"an Endpoint far away before a Midpoint on the pointer", Ranked(InferenceType::Endpoint, 0, 8),
       Ranked(InferenceType::Midpoint, 1, 0), true, false},
      {"the nearer on the screen", Ranked(InferenceType::Endpoint, 0, 2, 50), Ranked(InferenceType::Origin, 0, 3, 1),
       true, false},
      {"equal distances: the nearer in depth", Ranked(InferenceType::Endpoint, 0, 2, 5),
       Ranked(InferenceType::Endpoint, 0, 2, 6), true, false},
      {"equal on every key", Ranked(InferenceType::Endpoint, 0, 2, 5), Ranked(InferenceType::Intersection, 0, 2, 5),
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(viewport::detail::CandidateBefore(Entry(c.first), Entry(c.second)), c.first_before);
    // The reverse comparison guards the strict ordering that sorting relies on: two entries may
    // not both come before each other, and equal ones give false both ways.
    EXPECT_EQ(viewport::detail::CandidateBefore(Entry(c.second), Entry(c.first)), c.second_before);
  }
}

// A unit square face seen from above, and a definition holding an edge placed in a group that an active section
// plane of the definition cuts where x < 0.5.
class ChoiceTest : public testing::Test {
 protected:
  ChoiceTest() {
    model::ModelBuilder builder;
    viewport::test::AddSquareFace(builder, builder.RootEntities(), {0, 0, 0}, 1);
    const model::ComponentDefinition inner = builder.AddComponentDefinition("inner");
    viewport::test::AddLooseEdge(builder, inner.GetEntities(), {0, 0, 1}, {1, 0, 1});
    builder.AddSectionPlane(inner.GetEntities(), {0.5, 0, 0}, {1, 0, 0}, "cut", "A", true, false);
    // The placement is the identity, so the definition's coordinates are also world coordinates.
    // The edge at z = 1 then lies above the face and is not hidden by it.
    group_ = builder.AddGroup(builder.RootEntities(), "cut group", inner, Transform{}, std::nullopt, false);
    scene_ = viewport::test::MakeInferenceScene(viewport::test::BuildModel(builder));
  }

  // Takes the list by reference because choosing sorts it in place, and binds the view to the root
  // path on each call.
  std::optional<Candidate> Choose(CandidateList& list) {
    return viewport::detail::ChooseVisibleCandidate(list, *scene_->view, scene_->Bound());
  }

  std::optional<model::Group> group_;
  std::optional<viewport::test::InferenceScene> scene_;
};

TEST_F(ChoiceTest, EmptyOrHiddenListsChooseNothing) {
  CandidateList empty;
  EXPECT_FALSE(Choose(empty).has_value());

  CandidateList hidden;
  hidden.entries.push_back(Entry(Ranked(InferenceType::Endpoint, 0, 1), true, P3{0.5, 0.5, -1}));
  // The sight line from the eye at (0.5, 0.5, 10) to this point crosses z = 0 near x = y = 0.27,
  // inside the unit square, so the face hides it although it is off centre.
  hidden.entries.push_back(Entry(Ranked(InferenceType::Midpoint, 1, 1), true, P3{0.2, 0.2, -3}));
  EXPECT_FALSE(Choose(hidden).has_value()) << "both points lie below the face";
}

TEST_F(ChoiceTest, ChoosesTheBestVisibleEntryAndTakesUntestedOnesAtOnce) {
  // Entered out of order on purpose. Sorted, the Endpoint is tried first and found hidden, then
  // the Midpoint is taken without a test, and the visible On Edge is not reached.
  CandidateList list;
  list.entries.push_back(Entry(Ranked(InferenceType::OnEdge, 2, 0), true, P3{0.5, 0.5, 0.5}));
  list.entries.push_back(Entry(Ranked(InferenceType::Endpoint, 0, 1), true, P3{0.5, 0.5, -1}));
  list.entries.push_back(Entry(Ranked(InferenceType::Midpoint, 1, 3), false, P3{0.5, 0.5, -2}));
  const std::optional<Candidate> chosen = Choose(list);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->kind, InferenceType::Midpoint) << "hidden, but it needs no test";
  EXPECT_EQ(list.entries.front().candidate.kind, InferenceType::Endpoint) << "the list stays sorted";

  // Without an untested entry the choice passes over the hidden Endpoint and goes on to the On
  // Edge above the face.
  CandidateList visible;
  visible.entries.push_back(Entry(Ranked(InferenceType::OnEdge, 2, 0), true, P3{0.5, 0.5, 0.5}));
  visible.entries.push_back(Entry(Ranked(InferenceType::Endpoint, 0, 1), true, P3{0.5, 0.5, -1}));
  const std::optional<Candidate> best_visible = Choose(visible);
  ASSERT_TRUE(best_visible.has_value());
  EXPECT_EQ(best_visible->kind, InferenceType::OnEdge);
}

TEST_F(ChoiceTest, EqualEntriesKeepTheirOfferingOrder) {
  CandidateList list;
  // The kinds are not part of the order and all other keys match, so the first one offered has to
  // win. An unstable sort could return any of the three.
  for (const InferenceType kind : {InferenceType::Intersection, InferenceType::Endpoint, InferenceType::Origin}) {
    list.entries.push_back(Entry(Ranked(kind, 0, 2), true, P3{0.5, 0.5, 1}));
  }
  const std::optional<Candidate> chosen = Choose(list);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->kind, InferenceType::Intersection);
}

TEST_F(ChoiceTest, OwnPathEntriesAreTestedAgainstTheirSectionPlanesWhileCutsShow) {
  // (0.25, 0, 1) lies on the grouped edge, on the side its section plane cuts away.
  const model::InstancePath group_path = *scene_->root->Append(*group_);
  // With cuts shown, the edge point at x = 0.25 is on the removed side of the plane at 0.5, so the
  // face candidate of the next class wins. With cuts off, the same point is visible and its better
  // class decides.
  for (const bool cuts : {true, false}) {
    SCOPED_TRACE(cuts);
    scene_->view->SetShowSectionCuts(cuts);
    CandidateList list;
    Candidate on_edge = Ranked(InferenceType::OnEdge, 2, 0);
    on_edge.position = {0.25, 0, 1};
    on_edge.path = group_path;
    CandidateEntry own = Entry(std::move(on_edge));
    // Entry() leaves this false. It has to be set for the section plane inside the group to count.
    own.testWithOwnPath = true;
    list.entries.push_back(std::move(own));
    // This point lies on the face itself, which must not hide it.
    list.entries.push_back(Entry(Ranked(InferenceType::OnFace, 3, 0), true, P3{0.25, 0.5, 0}));
    const std::optional<Candidate> chosen = Choose(list);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->kind, cuts ? InferenceType::OnFace : InferenceType::OnEdge);
  }
}

// The filter with a lock along the red axis through the origin, world axes as the context's.
class LockFilterTest : public testing::Test {
 protected:
  LockFilterTest() {
    model::ModelBuilder builder;
    viewport::test::AddSquareFace(builder, builder.RootEntities(), {0, 0, 0}, 1);
    scene_ = viewport::test::MakeInferenceScene(viewport::test::BuildModel(builder));
    lock_ = PlainCandidate(InferenceType::OnRedAxis, {0, 0, 0});
    lock_->lineDirection = {1, 0, 0};
    for (const model::Edge& edge : scene_->model.GetRootEntities().GetEdges()) {
      // Keeps edges that run along y, that is those with the same x at both ends; of these the one
      // at x = 1 is the right edge.
      if (edge.GetStart().GetPosition().x != edge.GetEnd().GetPosition().x) continue;
      if (edge.GetStart().GetPosition().x == 1) right_edge_ = edge;
    }
  }

  // Builds the filter afresh from the members on each call, so a test can change the lock, pointer
  // or plane between calls. The candidate is a copy, which lets a test filter the same one twice.
  std::optional<Candidate> Filter(Candidate candidate) const {
    return viewport::detail::MakeCandidateFilter(lock_, *scene_->view, pointer_, context_,
                                                 plane_)(std::move(candidate));
  }

  std::optional<viewport::test::InferenceScene> scene_;
  std::optional<Candidate> lock_;
  cgmath::Point2<float> pointer_;
  Transform context_;
  // Empty means that no plane constrains the candidates.
  std::optional<Plane> plane_;
  std::optional<model::Edge> right_edge_;
};

TEST_F(LockFilterTest, PointSnapsMoveOntoTheLockLineAndRememberWhereTheyWere) {
  const model::Edge edge = *right_edge_;
  // The foot of (3, 4, 0) on the red axis is (3, 0, 0). The move runs along y, hence the green
  // axis in the record. The screen distance of 2 is kept rather than measured again at the new
  // position.
  Candidate endpoint({3, 4, 0}, InferenceType::Endpoint, 0, 2, 7, edge.GetStart(), edge, std::nullopt, std::nullopt,
                     Transform{}, std::nullopt, {}, {});
  const std::optional<Candidate> moved = Filter(endpoint);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->position, (P3{3, 0, 0}));
  EXPECT_EQ(moved->kind, InferenceType::Endpoint);
  EXPECT_EQ(moved->screenDistance, 2.0f);
  ASSERT_TRUE(moved->derivedFrom.has_value());
  EXPECT_EQ(moved->derivedFrom->sourcePosition, (P3{3, 4, 0}));
  ASSERT_EQ(moved->derivedFrom->source.index(), 1u);
  EXPECT_EQ(std::get<InferredVertex>(moved->derivedFrom->source).vertex, edge.GetStart());
  EXPECT_EQ(moved->derivedFrom->axis, InferenceType::OnGreenAxis);

  // From (3, 4, 5) the move to (3, 0, 0) is (0, -4, -5), which mixes two axes, so the source is
  // recorded without one.
  const std::optional<Candidate> off_axes = Filter(PlainCandidate(InferenceType::Midpoint, {3, 4, 5}, 1));
  ASSERT_TRUE(off_axes.has_value() && off_axes->derivedFrom.has_value());
  EXPECT_EQ(off_axes->position, (P3{3, 0, 0}));
  EXPECT_EQ(off_axes->derivedFrom->source.index(), 2u) << "a Midpoint source";
  EXPECT_FALSE(off_axes->derivedFrom->axis.has_value()) << "the foot lies along no axis from the midpoint";

  // A point this close is left exactly as it is, with no source recorded, instead of being moved
  // by 1e-8.
  const std::optional<Candidate> on_line = Filter(PlainCandidate(InferenceType::Endpoint, {3, 1e-8, 0}));
  ASSERT_TRUE(on_line.has_value());
  EXPECT_FALSE(on_line->derivedFrom.has_value()) << "already on the line within its tolerance";
  EXPECT_EQ(on_line->position, (P3{3, 1e-8, 0}));
}

TEST_F(LockFilterTest, OtherKindsMustLieOnTheLockLineOrCrossItNearThePointer) {
  // A face point is not moved to its foot on the line as an Endpoint would be: it has to be there
  // already, or it is refused.
  EXPECT_FALSE(Filter(PlainCandidate(InferenceType::OnFace, {0.5, 0.5, 0}, 3)).has_value());
  EXPECT_TRUE(Filter(PlainCandidate(InferenceType::OnFace, {0.5, 1e-8, 0}, 3)).has_value());

  // The right edge, x = 1, crosses the red axis at (1, 0, 0).
  Candidate on_edge({1, 0.3, 0}, InferenceType::OnEdge, 2, 0, 0, std::nullopt, *right_edge_, std::nullopt, std::nullopt,
                    Transform{}, std::nullopt, {}, {});
  // The pointer is put on the crossing itself, so the candidate moves from y = 0.3 to y = 0 with
  // no distance to object to.
  pointer_ = scene_->Screen({1, 0, 0});
  const std::optional<Candidate> crossing = Filter(on_edge);
  ASSERT_TRUE(crossing.has_value());
  EXPECT_NEAR(crossing->position.x, 1, 1e-12);
  EXPECT_NEAR(crossing->position.y, 0, 1e-12);
  EXPECT_FALSE(crossing->derivedFrom.has_value());
  // At a height of 10 with a 45 degree angle, 100 pixels span about 4.14 units, roughly 24 pixels
  // each. Half a unit is then about 12 pixels, over the limit of 8.
  pointer_ = scene_->Screen({1, 0.5, 0});
  EXPECT_FALSE(Filter(on_edge).has_value()) << "the crossing lies farther than 8 pixels from the pointer";

  lock_->lineDirection = {0, 0, 0};
  EXPECT_FALSE(Filter(PlainCandidate(InferenceType::Origin, {0, 0, 0})).has_value())
      << "a lock without direction refuses everything";
}

TEST_F(LockFilterTest, TheConstraintPlaneRefusesCandidatesOffIt) {
  // With the lock gone, the plane alone decides. The same 1e-8 that is refused near the plane's
  // point would pass far out: at a distance of about 1000 even 1e-7 does.
  lock_.reset();
  plane_ = Plane{{0, 0, 0}, {0, 0, 1}};
  EXPECT_TRUE(Filter(PlainCandidate(InferenceType::Endpoint, {0, 0, 1e-10})).has_value());
  EXPECT_FALSE(Filter(PlainCandidate(InferenceType::Endpoint, {0, 0, 1e-8})).has_value());
  EXPECT_TRUE(Filter(PlainCandidate(InferenceType::OnFace, {1000, 5, 1e-7}, 3)).has_value())
      << "the tolerance grows with the distance from the plane's point";

  // The lock line runs at z = 1. The endpoint (3, 4, 0) is in the plane, but its foot (3, 0, 1) is
  // not, so the plane has to be checked after the move.
  lock_ = PlainCandidate(InferenceType::OnRedAxis, {0, 0, 1});
  lock_->lineOrigin = {0, 0, 1};
  lock_->lineDirection = {1, 0, 0};
  EXPECT_FALSE(Filter(PlainCandidate(InferenceType::Endpoint, {3, 4, 0})).has_value())
      << "moved onto a lock line that leaves the plane";
}

TEST(FromPointSourceTest, AssignsTheAlternativeOfTheRecordsKind) {
  const model::InstancePath& empty = viewport::detail::EmptyInstancePath();
  viewport::detail::FromPointSource source = viewport::detail::InferredFrame{empty, {}};
  // A handle with no edge behind it. It serves as payload, since the test looks at which
  // alternative is set and not at the edge.
  const model::Edge none({}, model::EntityId{});
  const auto edge_record = [&](InferenceType kind) {
    return viewport::detail::Inference(kind, InferredEdge{none, empty, Transform::Translation({1, 0, 0})});
  };
  viewport::detail::AssignFromPointSource(source, edge_record(InferenceType::Midpoint));
  EXPECT_EQ(source.index(), 2u);
  // Midpoint and Intersection share the payload type InferredEdge, so the type cannot tell them
  // apart. The alternative's index has to carry the kind, and SourceKind reads it back from there.
  viewport::detail::AssignFromPointSource(source, edge_record(InferenceType::Intersection));
  EXPECT_EQ(source.index(), 3u) << "the same payload type in another alternative";
  EXPECT_EQ(viewport::detail::SourceKind(source), InferenceType::Intersection);
  viewport::detail::AssignFromPointSource(
      source, viewport::detail::Inference(InferenceType::Origin, viewport::detail::InferredFrame{empty, {}}));
  EXPECT_EQ(source.index(), 0u);
}

}  // namespace
