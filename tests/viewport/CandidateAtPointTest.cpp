// Tests of the candidate found at a known model point: which geometry wins, the tolerances, and what the view
// hides.
#include <gtest/gtest.h>

#include <optional>

#include "InferenceFixture.h"
#include "detail/CandidateAtPoint.h"

namespace viewport::test {
namespace {

// The translation of `context` is where the origin candidate is expected; the default leaves it at
// (0, 0, 0).
std::optional<detail::Candidate> At(InferenceScene& scene, const P3& point, const Transform& context = {}) {
  return detail::CandidateAtPoint(*scene.view, scene.Bound(), *scene.root, context, point);
}

// Seen from above: edge a from the origin along x, b crossing a at (0.3, 0), c starting on a at (0.7, 0), a long
// edge at y = 0.8, a short one at y = 1.2 and a unit square face beside them.
struct PointScene {
  // Handles from the builder, compared later with the edges and vertices that the search reports
  // from the built model.
  model::Edge a, b, c, long_edge, short_edge;
  InferenceScene scene;
};

PointScene BuildPointScene() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Edge a = AddLooseEdge(builder, root, {0, 0, 0}, {1, 0, 0});
  // Runs from y = -0.4 to 0.6, so its own midpoint is at y = 0.1 and the crossing at (0.3, 0) is
  // not a midpoint of either edge.
  const model::Edge b = AddLooseEdge(builder, root, {0.3, -0.4, 0}, {0.3, 0.6, 0});
  const model::Edge c = AddLooseEdge(builder, root, {0.7, 0, 0}, {0.7, 0.5, 0});
  const model::Edge long_edge = AddLooseEdge(builder, root, {-500, 0.8, 0}, {500, 0.8, 0});
  const model::Edge short_edge = AddLooseEdge(builder, root, {0.2, 1.2, 0}, {0.7, 1.2, 0});
  // Covers x from 1.5 to 2.5 and y from 0 to 1, clear of edge a, which ends at x = 1.
  AddSquareFace(builder, root, {1.5, 0, 0}, 1);
  return {a, b, c, long_edge, short_edge, MakeInferenceScene(BuildModel(builder))};
}

TEST(CandidateAtPointTest, FindsTheFirstVisibleCandidateOfTheBestClass) {
  PointScene fixture = BuildPointScene();
  struct Case {
    const char* name;
    P3 point;
    Transform context;
    std::optional<InferenceType> kind;
    std::optional<model::Edge> edge;
  };
  // The OnEdge tolerance grows with the edge: 1e-7 of the length gives 1e-4 for the edge of length
  // 1000. It does not shrink below 1e-7, since the short edge of length 0.5 still accepts an
  // offset of 0.9e-7, where the proportional value would be 5e-8. Points on edges are chosen away
  // from midpoints and ends, which would win over OnEdge.
  const Case cases[] = {
      {"origin over an endpoint", {0, 0, 0}, {}, InferenceType::Origin, std::nullopt},
      {"origin of a shifted context",
       {1.2, 0.3, 0},
       Transform::Translation({1.2, 0.3, 0}),
       InferenceType::Origin,
       std::nullopt},
      {"nothing at a bare point", {1.2, 0.3, 0}, {}, std::nullopt, std::nullopt},
      {"endpoint", {1, 0, 0}, {}, InferenceType::Endpoint, fixture.a},
      {"midpoint", {0.5, 0, 0}, {}, InferenceType::Midpoint, fixture.a},
      {"crossing", {0.3, 0, 0}, {}, InferenceType::Intersection, fixture.a},
      {"an endpoint on another edge keeps its place", {0.7, 0, 0}, {}, InferenceType::Endpoint, fixture.c},
      {"within 1e-4 of an edge of length 1000", {0.1, 0.8 + 0.9e-4, 0}, {}, InferenceType::OnEdge, fixture.long_edge},
      {"beyond 1e-4 of an edge of length 1000", {0.1, 0.8 + 1.1e-4, 0}, {}, std::nullopt, std::nullopt},
      {"within 1e-7 of a short edge", {0.4, 1.2 + 0.9e-7, 0}, {}, InferenceType::OnEdge, fixture.short_edge},
      {"beyond 1e-7 of a short edge", {0.4, 1.2 + 2e-7, 0}, {}, std::nullopt, std::nullopt},
      {"on a face", {2, 0.5, 0}, {}, InferenceType::OnFace, std::nullopt},
      {"an edge of a face wins over the face", {1.8, 0, 0}, {}, InferenceType::OnEdge, std::nullopt},
      {"just off a face", {2, 0.5, 1e-3}, {}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<detail::Candidate> found = At(fixture.scene, c.point, c.context);
    ASSERT_EQ(found.has_value(), c.kind.has_value());
    // The assertion above has already settled that nothing was expected here.
    if (!found) continue;
    EXPECT_EQ(found->kind, *c.kind);
    // The search starts from a model point and not from a pointer, so there is no pixel distance
    // or depth to rank by and both stay zero.
    EXPECT_EQ(found->screenDistance, 0.0f);
    EXPECT_EQ(found->viewDepth, 0.0);
    // An empty `edge` in a case means that it is not checked, not that the candidate must have
    // none.
    if (c.edge) {
      ASSERT_TRUE(found->edge.has_value());
      EXPECT_EQ(*found->edge, *c.edge);
    }
    // A point within the tolerance is kept and not pulled onto the geometry: a query at y =
    // 0.80009 returns 0.80009, not 0.8.
    if (found->kind == InferenceType::OnEdge || found->kind == InferenceType::OnFace) {
      EXPECT_EQ(found->position, c.point) << "the point itself";
    }
  }
}

TEST(CandidateAtPointTest, EndpointsCarryTheirVertexAndFacesTheirNormal) {
  PointScene fixture = BuildPointScene();
  const std::optional<detail::Candidate> endpoint = At(fixture.scene, {1, 0, 0});
  ASSERT_TRUE(endpoint.has_value());
  ASSERT_TRUE(endpoint->vertex.has_value());
  EXPECT_EQ(*endpoint->vertex, fixture.a.GetEnd());
  // The path ends at the vertex, not at the edge that it belongs to.
  ASSERT_TRUE(endpoint->path && endpoint->path->GetLeaf());
  EXPECT_EQ(endpoint->path->GetLeaf()->GetId(), fixture.a.GetEnd().GetId());

  const std::optional<detail::Candidate> on_face = At(fixture.scene, {2, 0.5, 0});
  ASSERT_TRUE(on_face && on_face->face && on_face->normal);
  // Either side of the face may be its front, so the sign of the normal is left open.
  EXPECT_EQ(std::abs(on_face->normal->z), 1.0);
  EXPECT_EQ(on_face->rankClass, 3);
}

TEST(CandidateAtPointTest, NoFaceCandidateInWireframe) {
  PointScene fixture = BuildPointScene();
  fixture.scene.view->SetFaceStyle(kFaceStyleWireframe);
  EXPECT_FALSE(At(fixture.scene, {2, 0.5, 0}).has_value());
  // This point lies on the lower side of the square.
  EXPECT_TRUE(At(fixture.scene, {1.8, 0, 0}).has_value()) << "its edges still count";
}

TEST(CandidateAtPointTest, APointHiddenBehindAFaceHasNoCandidate) {
  // The same edge is queried with and without the face above it, which shows that the face at z =
  // 1 is what removes the candidate. The point at x = 0.3 is neither an end nor the midpoint.
  for (const bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "covered" : "open");
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    AddLooseEdge(builder, root, {0, 0.5, 0}, {1, 0.5, 0});
    if (covered) AddSquareFace(builder, root, {-0.5, 0, 1}, 2);
    InferenceScene scene = MakeInferenceScene(BuildModel(builder));
    EXPECT_EQ(At(scene, {0.3, 0.5, 0}).has_value(), !covered);
  }
}

}  // namespace
}  // namespace viewport::test
