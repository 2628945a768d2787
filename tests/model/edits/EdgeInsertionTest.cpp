// Tests of drawing one straight edge into a context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/Face.h"
#include "model/Material.h"

namespace model {
namespace edge_insertion_test {

using test::P3;
using test::drawing::CommitOutline;
using test::drawing::EdgeEnds;
using test::drawing::EmptyModel;
using test::drawing::kLineFill;
using test::drawing::kNoFill;

TEST(EdgeInsertionTest, RectangleMakesAFaceAndALineAcrossSplitsIt) {
  Model model = EmptyModel();
  CommitOutline(model, test::Square(0, 0, 2), true, kLineFill);
  ASSERT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
  test::ExpectValidModel(model);

  auto operation = model.BeginOperation("split");
  ASSERT_TRUE(operation.has_value());
  auto across = model.GetRootEntities().AddEdge(*operation, {1, 0, 0}, {1, 2, 0}, std::nullopt, kLineFill);
  ASSERT_TRUE(across.has_value()) << across.error().message;
  ASSERT_TRUE(operation->Commit().has_value());
  EXPECT_EQ(across->edges.size(), 1u);
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 2u);
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 7u);
  test::ExpectValidModel(model);
}

TEST(EdgeInsertionTest, FillPolicyDecidesWhetherAClosedTriangleGetsAFace) {
  const std::vector<P3> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  struct Case {
    std::string name;
    FaceFill fill;
    bool face;
  };
  const std::vector<Case> cases{
      {"no fill", test::drawing::kNoFill, false},
      {"fill", kLineFill, true},
      {"fill refused by accept", FaceFill{.fill = true, .accept = [](std::span<const Edge>) { return false; }}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    CommitOutline(model, {triangle[0], triangle[1], triangle[2]}, false);
    auto operation = model.BeginOperation("close");
    ASSERT_TRUE(operation.has_value());
    auto closing = model.GetRootEntities().AddEdge(*operation, triangle[2], triangle[0], std::nullopt, c.fill);
    ASSERT_TRUE(closing.has_value()) << closing.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
    EXPECT_EQ(closing->made_faces, c.face);
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), c.face ? 1u : 0u);
    test::ExpectValidModel(model);
  }
}

TEST(EdgeInsertionTest, ThroughAVertexAndAlongAnEdgeReportsPiecesInOrder) {
  Model model = EmptyModel();
  const std::vector<Edge> stub = CommitOutline(model, {{1, -1, 0}, {1, 0, 0}}, false);
  auto operation = model.BeginOperation("draw");
  ASSERT_TRUE(operation.has_value());
  auto through = model.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {2, 0, 0}, std::nullopt, kNoFill);
  ASSERT_TRUE(through.has_value()) << through.error().message;
  ASSERT_EQ(through->edges.size(), 2u);
  EXPECT_EQ(EdgeEnds(through->edges[0]), (std::vector<P3>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(EdgeEnds(through->edges[1]), (std::vector<P3>{{1, 0, 0}, {2, 0, 0}}));

  const size_t edges_before = model.GetRootEntities().GetEdges().size();
  auto retrace = model.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {2, 0, 0}, std::nullopt, kNoFill);
  ASSERT_TRUE(retrace.has_value()) << retrace.error().message;
  EXPECT_EQ(test::drawing::IdsOf(retrace->edges), test::drawing::IdsOf(through->edges));
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), edges_before);
  ASSERT_TRUE(operation->Commit().has_value());
  test::ExpectValidModel(model);
}

TEST(EdgeInsertionTest, CrossingACurveBreaksItIntoItsRuns) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  for (int x = 0; x <= 3; ++x) vertices.push_back(builder.AddVertex(root, {double(x), 0, 0}));
  std::vector<Edge> edges;
  for (int i = 0; i < 3; ++i) {
    edges.push_back(builder.AddEdge(root, vertices[i], vertices[i + 1], std::nullopt, false, false, false));
  }
  builder.AddCurve(root, edges);
  Model model = *builder.Build();

  CommitOutline(model, {{1.5, -1, 0}, {1.5, 1, 0}}, false);
  const std::vector<std::vector<P3>> chains = test::drawing::CurveChains(model);
  ASSERT_EQ(chains.size(), 2u);
  const std::vector<std::vector<P3>> expected{{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}}, {{1.5, 0, 0}, {2, 0, 0}, {3, 0, 0}}};
  for (const std::vector<P3>& chain : expected) EXPECT_NE(std::ranges::find(chains, chain), chains.end());
  test::ExpectValidModel(model);
}

TEST(EdgeInsertionTest, EndingOnACurveKeepsItWhole) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  for (int x = 0; x <= 2; ++x) vertices.push_back(builder.AddVertex(root, {double(x), 0, 0}));
  const std::vector<Edge> edges{builder.AddEdge(root, vertices[0], vertices[1], std::nullopt, false, false, false),
                                builder.AddEdge(root, vertices[1], vertices[2], std::nullopt, false, false, false)};
  builder.AddCurve(root, edges);
  Model model = *builder.Build();

  CommitOutline(model, {{1, 1, 0}, {1, 0, 0}}, false);
  EXPECT_EQ(test::drawing::CurveChains(model), (std::vector<std::vector<P3>>{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}));
  test::ExpectValidModel(model);
}

TEST(EdgeInsertionTest, RefusedInsertionsChangeNothing) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  ModelBuilder other_builder;
  const Material foreign = other_builder.AddMaterial("foreign", Color{});
  Model other = *other_builder.Build();
  struct Case {
    std::string name;
    P3 start;
    P3 end;
    std::optional<Material> material;
    int32_t code;
    std::string message;
  };
  const std::vector<Case> cases{
      {"coincident", {0, 0, 0}, {1e-9, 0, 0}, std::nullopt, 1, "edge endpoints must be finite and distinct"},
      {"not a number", {kNan, 0, 0}, {1, 0, 0}, std::nullopt, 1, "edge endpoints must be finite and distinct"},
      {"infinite", {0, 0, 0}, {1, kInf, 0}, std::nullopt, 1, "edge endpoints must be finite and distinct"},
      {"foreign material", {0, 0, 0}, {1, 0, 0}, foreign, 0, "edge material belongs to another model or is deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    CommitOutline(model, test::Square(0, 0, 1), true, kLineFill);
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    auto operation = model.BeginOperation("draw");
    ASSERT_TRUE(operation.has_value());
    auto drawn = model.GetRootEntities().AddEdge(*operation, c.start, c.end, c.material, kLineFill);
    ASSERT_FALSE(drawn.has_value());
    EXPECT_EQ(drawn.error().code, c.code);
    EXPECT_EQ(drawn.error().message, c.message);
    EXPECT_EQ(drawn.error().context_ids, std::vector<uint64_t>{0});
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  }
}

TEST(EdgeInsertionTest, PointsJustApartAreDistinct) {
  Model model = EmptyModel();
  const std::vector<Edge> edges = CommitOutline(model, {{0, 0, 0}, {1.1e-9, 0, 0}}, false);
  EXPECT_EQ(edges.size(), 1u);
}

TEST(EdgeInsertionTest, OutsideAnOperationIsRefused) {
  Model model = EmptyModel();
  ModelBuilder other_builder;
  Model other = *other_builder.Build();
  auto foreign_operation = other.BeginOperation("elsewhere");
  ASSERT_TRUE(foreign_operation.has_value());
  auto drawn = model.GetRootEntities().AddEdge(*foreign_operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, kNoFill);
  ASSERT_FALSE(drawn.has_value());
  EXPECT_EQ(drawn.error().code, ModelError::kInvalidState);
  EXPECT_EQ(drawn.error().message, "edge insertion requires the active operation for this model");
  EXPECT_TRUE(model.GetRootEntities().GetEdges().empty());
}

}  // namespace edge_insertion_test
}  // namespace model
