/*
 * Checks the line helpers against points worked out by hand: where two candidate lines meet, the
 * foot of a perpendicular, whether a point is on a line, and where a ray meets a candidate's line
 * near the pointer. The fixture keeps one edge record and one guide record, and Edge() and Guide()
 * wrap a pointer to one of them round whatever geometry a case wants. Which pointer is set decides
 * whether the line stops at its ends or runs on. The last test erases the model's edge, which
 * reaches no other test because gtest builds a new fixture for each.
 */
#include <gtest/gtest.h>

#include <utility>

#include "BuilderShapes.h"
#include "detail/CandidateLine.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "viewport/View.h"

namespace {

using viewport::InferenceType;
using viewport::detail::CandidateLine;
using viewport::detail::EdgeHitRecord;
using viewport::detail::GuideRecord;
using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;
using Transform = cgmath::Affine3<double>;

const std::array<Vector, 3> kAxes{Vector{1, 0, 0}, Vector{0, 1, 0}, Vector{0, 0, 1}};

// Real handles for the records: an edge along x from the origin and a guide line; the records' world points are
// set per case, since only the lines' geometry and kind matter here.
class CandidateLineTest : public testing::Test {
 protected:
  // The model is moved into model_ before the root path is taken, so the path comes from the model
  // where it stays. The records come last because they need the path and the handles.
  CandidateLineTest() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    edge_ = builder.AddEdge(root, builder.AddVertex(root, {0, 0, 0}), builder.AddVertex(root, {1, 0, 0}), std::nullopt,
                            false, false, false);
    guide_ = builder.AddGuide(root, {0, 0, 0}, {0, 1, 0}, false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model_.emplace(std::move(*built));
    root_ = *model::InstancePath::Root(*model_);
    edge_record_.emplace(EdgeHitRecord{
        *edge_, edge_->GetStart(), edge_->GetEnd(), *root_->AttachLeaf(*edge_), Transform{}, {0, 0, 0}, {1, 0, 0}, {}});
    guide_record_.emplace(GuideRecord{
        *guide_, *root_->AttachLeaf(*guide_), {0, 0, 0}, {0, 1, 0}, Transform{}, std::nullopt, Transform{}});
  }

  // The direction is end - start and is not normalised, so parameter 0 is the start and 1 the end.
  // The line keeps a pointer to the fixture's record and must not outlive it.
  CandidateLine Edge(const Point& start, const Point& end) const {
    return CandidateLine{&*edge_record_, nullptr, start, end - start};
  }
  CandidateLine Guide(const Point& point, const Vector& direction) const {
    return CandidateLine{nullptr, &*guide_record_, point, direction};
  }

  std::optional<model::Model> model_;
  std::optional<model::Edge> edge_;
  std::optional<model::Guide> guide_;
  std::optional<model::InstancePath> root_;
  std::optional<EdgeHitRecord> edge_record_;
  std::optional<GuideRecord> guide_record_;
};

TEST_F(CandidateLineTest, IntersectLines) {
  struct Case {
    const char* name;
    CandidateLine a, b;
    std::optional<Point> expected;
  };
  // The slack case ends 5e-10 past an edge of length 1 and is kept, while 0.1 past is refused.
  // Guides have no ends: (0.5, 3, 0) along +y reaches the edge at parameter -3, and the far pair
  // meets at parameters 7 and 100. The guide at x = 5 does cross the edge's line, but beyond its
  // end.
  const Case cases[] = {
      {"meeting at the end of one edge", Edge({0, 0, 0}, {1, 0, 0}), Edge({1, -1, 0}, {1, 1, 0}), Point{1, 0, 0}},
      {"just past the end within the slack", Edge({0, 0, 0}, {1, 0, 0}), Edge({1 + 5e-10, -1, 0}, {1 + 5e-10, 1, 0}),
       Point{1 + 5e-10, 0, 0}},
      {"clearly past the end", Edge({0, 0, 0}, {1, 0, 0}), Edge({1.1, -1, 0}, {1.1, 1, 0}), std::nullopt},
      {"collinear and overlapping", Edge({0, 0, 0}, {2, 0, 0}), Edge({1, 0, 0}, {3, 0, 0}), std::nullopt},
      {"skew", Edge({0, 0, 0}, {2, 0, 0}), Edge({1, -1, 0.5}, {1, 1, 0.5}), std::nullopt},
      {"guide line missing the edge", Edge({0, 0, 0}, {1, 0, 0}), Guide({5, 0, 0}, {0, 1, 1}), std::nullopt},
      {"guide line across the edge", Guide({0.5, 3, 0}, {0, 1, 0}), Edge({0, 0, 0}, {1, 0, 0}), Point{0.5, 0, 0}},
      {"two guide lines far out", Guide({100, 0, 0}, {0, 1, 0}), Guide({0, 7, 0}, {1, 0, 0}), Point{100, 7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = viewport::detail::IntersectLines(c.a, c.b);
    // Must be fatal: it keeps the lines below from reading an expected point that is empty.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_NEAR(got->x, c.expected->x, 1e-12);
      EXPECT_NEAR(got->y, c.expected->y, 1e-12);
      EXPECT_NEAR(got->z, c.expected->z, 1e-12);
    }
  }
}

TEST_F(CandidateLineTest, PerpendicularFoot) {
  struct Case {
    const char* name;
    std::optional<Point> reference;
    CandidateLine line;
    std::optional<Point> expected;
  };
  // From (0.5, 1, 1) the foot is (0.5, 0, 0), a move of (0, -1, -1) along no single axis. From
  // (0.5, 1, 0) the foot is the same but the move runs along y, one of kAxes, so nothing is
  // returned. The foot (2, 0, 0) is dropped for the edge and kept for the guide.
  const Case cases[] = {
      {"onto the edge", Point{0.5, 1, 1}, Edge({0, 0, 0}, {1, 0, 0}), Point{0.5, 0, 0}},
      {"no reference", std::nullopt, Edge({0, 0, 0}, {1, 0, 0}), std::nullopt},
      {"reference on the line", Point{0.5, 0, 0}, Edge({0, 0, 0}, {1, 0, 0}), std::nullopt},
      {"foot off the edge", Point{2, 1, 1}, Edge({0, 0, 0}, {1, 0, 0}), std::nullopt},
      {"foot off the guide is kept", Point{2, 1, 1}, Guide({0, 0, 0}, {1, 0, 0}), Point{2, 0, 0}},
      {"straight along the green axis", Point{0.5, 1, 0}, Edge({0, 0, 0}, {1, 0, 0}), std::nullopt},
      {"degenerate line", Point{0.5, 1, 1}, Edge({0, 0, 0}, {0, 0, 0}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(viewport::detail::PerpendicularFoot(c.reference, kAxes, c.line), c.expected);
  }
}

TEST_F(CandidateLineTest, IsPointOnLine) {
  // Parameter 5 lies well past the tip of the direction, so the line counts as unbounded here.
  EXPECT_TRUE(viewport::detail::IsPointOnLine({5, 1e-7, 0}, {0, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(viewport::detail::IsPointOnLine({0.5, 2e-7, 0}, {0, 0, 0}, {1, 0, 0}));
  // A zero direction refuses even the line's own origin.
  EXPECT_FALSE(viewport::detail::IsPointOnLine({0, 0, 0}, {0, 0, 0}, {0, 0, 0}));
}

TEST_F(CandidateLineTest, IntersectCandidateLineNearThePointer) {
  viewport::View view;
  view.SetViewportSize({800, 600}, {800, 600}, 1);
  view.GetCamera() = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 90);
  // This line comes from the last two arguments, an origin and a direction. The On Edge candidate
  // below leaves both empty, so its line has to come from the edge and the transform.
  const viewport::detail::Candidate on_line({0, 0, 0}, InferenceType::OnLine, 2, 0, 0, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, {}, std::nullopt, {-3, 0, 0}, {1, 0, 0});
  const viewport::detail::Candidate on_edge({0, 0, 0}, InferenceType::OnEdge, 2, 0, 0, std::nullopt, *edge_,
                                            std::nullopt, std::nullopt, Transform{}, std::nullopt, {}, {});
  struct Case {
    const char* name;
    const viewport::detail::Candidate* candidate;
    Point origin;
    Vector direction;
    cgmath::Point2<float> pointer;
    std::optional<Point> expected;
  };
  // The eye is 10 units away with a 90 degree angle, so 300 pixels span 10 units, 30 pixels each.
  // Hence x = 0.5 appears at 415 and x = 2 at 460. In the last case the pointer is exactly on the
  // crossing, so it is the edge's end at x = 1 that refuses it.
  const Case cases[] = {
      {"exactly 8 pixels away", &on_line, {0, 0, -1}, {0, 0, 1}, {392, 300}, Point{0, 0, 0}},
      {"8.01 pixels away", &on_line, {0, 0, -1}, {0, 0, 1}, {391.99f, 300}, std::nullopt},
      {"parallel", &on_line, {0, 0, 1}, {2, 0, 0}, {400, 300}, std::nullopt},
      {"inside the edge", &on_edge, {0.5, 0, -1}, {0, 0, 1}, {415, 300}, Point{0.5, 0, 0}},
      {"past the edge's end", &on_edge, {2, 0, -1}, {0, 0, 1}, {460, 300}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(viewport::detail::IntersectCandidateLine(view, *c.candidate, c.origin, c.direction, c.pointer),
              c.expected);
  }
}

TEST_F(CandidateLineTest, IntersectionCandidatesTakeTheFirstEdgeOrTheGuide) {
  // The line is a guide, yet the edge record passed beside it wins and supplies both edge and
  // path.
  const auto on_edge =
      viewport::detail::MakeIntersectionCandidate({1, 0, 0}, Guide({1, 0, 0}, {0, 1, 0}), &*edge_record_);
  EXPECT_EQ(on_edge.kind, InferenceType::Intersection);
  EXPECT_EQ(on_edge.edge, edge_);
  EXPECT_EQ(on_edge.path, edge_record_->path);
  EXPECT_EQ(on_edge.rankClass, 0);

  const auto guide_point = viewport::detail::MakeIntersectionCandidate({0, 0, 0}, Guide({0, 0, 0}, {0, 1, 0}), nullptr);
  EXPECT_EQ(guide_point.kind, InferenceType::GuidePoint);
  EXPECT_FALSE(guide_point.edge.has_value());
  EXPECT_EQ(guide_point.path, guide_record_->path);
}

TEST_F(CandidateLineTest, EdgeDirectionTurnsWithTheTransformAndNeedsALiveEdge) {
  // Turns x into y and moves by (5, 5, 5). The expected (0, 1, 0) shows that a direction ignores
  // the translation; a transformed point would give (5, 6, 5).
  const Transform turn{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 5, 5}};
  EXPECT_EQ(viewport::detail::EdgeDirection(*edge_, turn), (Vector{0, 1, 0}));
  auto operation = model_->BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  const model::DrawingElement erased[] = {*edge_};
  ASSERT_TRUE(model_->GetRootEntities().EraseElements(*operation, erased).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  // The handle itself outlives the erased edge, so the helper has to report the loss with an empty
  // result.
  EXPECT_FALSE(viewport::detail::EdgeDirection(*edge_, turn).has_value());
}

}  // namespace
