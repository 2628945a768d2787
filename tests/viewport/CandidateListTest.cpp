/*
 * Checks how OfferCandidate decides whether a candidate enters a CandidateList and what it stores
 * with it. An offer is measured against the pointer and the eye, may be refused or moved by a
 * filter, and is compared with the list's class limit. An accepted one becomes an entry with its
 * screen distance, its depth and the point to test for visibility. The list carries the limit from
 * one offer to the next, so the order of offers matters.
 */
#include <gtest/gtest.h>

#include <utility>

#include "detail/CandidateList.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "viewport/View.h"

namespace {

using viewport::InferenceType;
using viewport::detail::Candidate;
using viewport::detail::CandidateFilter;
using viewport::detail::CandidateList;
using viewport::detail::OfferCandidate;
using Point = cgmath::Point3<double>;

// Looking along +y from 10 units: the origin is at the centre (400, 300), one unit across is 30 pixels.
viewport::View MakeView() {
  // With a vertical angle of 90 degrees, half the height, 300 pixels, covers 10 units at the
  // origin's depth.
  viewport::View view;
  view.SetViewportSize({800, 600}, {800, 600}, 1);
  view.GetCamera() = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 90);
  return view;
}

// Starts with kNoScreenDistance and depth 0, so the values the tests read back must have been
// written by the offer.
Candidate MakeCandidate(const Point& position, int32_t rank_class) {
  Candidate candidate(position, InferenceType::Endpoint, rank_class, viewport::detail::kNoScreenDistance, 0, {}, {}, {},
                      {}, {}, {}, {}, {});
  return candidate;
}

TEST(CandidateListTest, AcceptsWithinTheToleranceInFrontOfTheEye) {
  const viewport::View view = MakeView();
  struct Case {
    const char* name;
    Point position;
    cgmath::Point2<float> pointer;
    bool accepted;
  };
  // 400 - 392 is exactly 8 and still passes; 8.01 does not. The point behind the eye lies on the
  // view axis, so its depth is what rules it out.
  const Case cases[] = {
      {"exactly at the tolerance", {0, 0, 0}, {392, 300}, true},
      {"just beyond it", {0, 0, 0}, {391.99f, 300}, false},
      {"behind the eye", {0, -20, 0}, {400, 300}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CandidateList list;
    OfferCandidate(view, c.pointer, MakeCandidate(c.position, 0), list, 8, true, nullptr);
    ASSERT_EQ(list.entries.size(), c.accepted ? 1u : 0u);
    if (c.accepted) {
      EXPECT_EQ(list.entries[0].candidate.screenDistance, 8.0f);
      EXPECT_NEAR(list.entries[0].candidate.viewDepth, 10, 1e-12);
      EXPECT_EQ(list.entries[0].checkPoint, c.position);
      EXPECT_FALSE(list.entries[0].testWithOwnPath);
    }
  }
}

TEST(CandidateListTest, OffersWithoutVisibilityTestLowerTheClassLimit) {
  const viewport::View view = MakeView();
  CandidateList list;
  OfferCandidate(view, {400, 300}, MakeCandidate({0, 0, 0}, 2), list, 8, true, nullptr);
  EXPECT_FALSE(list.classLimit.has_value());
  // An entry that needs no visibility test is sure to be usable, so classes above its own can no
  // longer win. Of the offers 3, 2, 1, 0 below, the first two are dropped, which makes 2 + 2 = 4
  // entries.
  OfferCandidate(view, {400, 300}, MakeCandidate({0, 0, 0}, 1), list, 8, false, nullptr);
  EXPECT_EQ(list.classLimit, 1);
  for (const int32_t rank_class : {3, 2, 1, 0}) {
    OfferCandidate(view, {400, 300}, MakeCandidate({0, 0, 0}, rank_class), list, 8, true, nullptr);
  }
  ASSERT_EQ(list.entries.size(), 4u);
  EXPECT_EQ(list.entries[2].candidate.rankClass, 1);
  EXPECT_EQ(list.entries[3].candidate.rankClass, 0);
  // Class 0 was accepted but still needs its test, so it does not lower the limit.
  EXPECT_EQ(list.classLimit, 1);
  // A refused candidate never lowers the limit.
  OfferCandidate(view, {0, 0}, MakeCandidate({0, 0, 0}, 0), list, 8, false, nullptr);
  EXPECT_EQ(list.classLimit, 1);
}

TEST(CandidateListTest, FilterRefusesOrMovesCandidates) {
  const viewport::View view = MakeView();
  CandidateList list;
  const CandidateFilter refuse_all = [](Candidate) { return std::optional<Candidate>(); };
  OfferCandidate(view, {400, 300}, MakeCandidate({0, 0, 0}, 0), list, 8, true, refuse_all);
  EXPECT_TRUE(list.entries.empty());

  // Moves the candidate far away onto a lock line, recording where it came from.
  const CandidateFilter onto_lock_line = [](Candidate candidate) {
    // Has to run before the position is overwritten below, since it saves the old one. It also
    // reads the path, so the candidate offered must have one.
    candidate.derivedFrom = viewport::detail::InferredFromPoint{
        candidate.position,
        viewport::detail::FromPointSource(std::in_place_index<0>, viewport::detail::InferredFrame{*candidate.path, {}}),
        InferenceType::OnRedAxis};
    candidate.position = {50, 0, 0};
    return std::optional<Candidate>(std::move(candidate));
  };
  model::ModelBuilder builder;
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value());
  Candidate with_path = MakeCandidate({0.1, 0, 0}, 0);
  with_path.path = *model::InstancePath::Root(*model);
  OfferCandidate(view, {400, 300}, std::move(with_path), list, 8, true, onto_lock_line);
  ASSERT_EQ(list.entries.size(), 1u);
  // Visibility is tested where the snap was found, not where the filter put it.
  EXPECT_EQ(list.entries[0].checkPoint, (Point{0.1, 0, 0}));
  EXPECT_EQ(list.entries[0].candidate.position, (Point{50, 0, 0}));
  // 0.1 units are 3 pixels. Measured at the moved position, 50 units away, the distance would be
  // about 1500 and the offer would fail.
  EXPECT_NEAR(list.entries[0].candidate.screenDistance, 3.0f, 1e-4f);
  // The candidate has a path, but having been moved it is not tested with it; the unmoved one
  // below is.
  EXPECT_FALSE(list.entries[0].testWithOwnPath);

  Candidate unmoved = MakeCandidate({0, 0, 0}, 0);
  unmoved.path = *model::InstancePath::Root(*model);
  OfferCandidate(view, {400, 300}, std::move(unmoved), list, 8, true, nullptr);
  EXPECT_TRUE(list.entries[1].testWithOwnPath);
}

}  // namespace
