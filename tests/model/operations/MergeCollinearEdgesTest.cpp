// Tests of joining collinear edges at vertices that nothing else needs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/ModelState.h"
#include "model/Entities.h"
#include "model/Vertex.h"

namespace model {
namespace {

using test::P3;

// A chain of edges through `points` in the root context, each edge from one point to the next.
struct EdgeChain {
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
};

// Makes one vertex per point and an edge between neighbours, so five points give four edges, and
// edges[i] runs from vertices[i] to vertices[i + 1]. Writing the bound as i + 1 < size keeps the
// unsigned count from wrapping when there are no points.
EdgeChain AddChain(ModelBuilder& builder, const std::vector<P3>& points) {
  const Entities root = builder.RootEntities();
  EdgeChain chain;
  for (const P3& p : points) chain.vertices.push_back(builder.AddVertex(root, p));
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    chain.edges.push_back(
        builder.AddEdge(root, chain.vertices[i], chain.vertices[i + 1], std::nullopt, false, false, false));
  }
  return chain;
}

// Gives direct access to the stored record. A write through it is part of no operation, so it is
// neither recorded nor undoable, and serves only to prepare a model before the merge under test.
detail::EdgeRecord& EdgeOf(Model& model, const Edge& edge) {
  return model.GetState()->entities[edge.GetId()].payload.Get<detail::EdgeRecord>();
}

// An empty list of vertices puts no limit on the merge: the whole context is considered. The
// operation is committed even when the merge is refused, and the merge's own result is returned.
std::expected<uint64_t, ModelError> MergeInOperation(Model& model, std::span<const Vertex> vertices = {}) {
  auto operation = model.BeginOperation("merge");
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // one.
  EXPECT_TRUE(operation.has_value());
  auto merged = model.GetRootEntities().MergeCollinearEdges(*operation, vertices);
  EXPECT_TRUE(operation->Commit().has_value());
  return merged;
}

TEST(MergeCollinearEdgesTest, StraightChainBecomesOneEdge) {
  ModelBuilder builder;
  // The three inner vertices can go, so four edges become one and the count returned is 3. The
  // pieces have lengths 1, 1, 0.5 and 1.5, so equal lengths are not needed.
  const EdgeChain chain = AddChain(builder, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}, {4, 0, 0}});
  const Vertex far = chain.vertices.back();
  const Curve curve = builder.AddCurve(builder.RootEntities(), chain.edges);
  Model model = *builder.Build();

  const auto merged = MergeInOperation(model);
  ASSERT_TRUE(merged.has_value()) << merged.error().message;
  EXPECT_EQ(*merged, 3u);
  const std::vector<Edge> edges = model.GetRootEntities().GetEdges();
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].GetStart().GetPosition(), (P3{0, 0, 0}));
  // Compares the vertex itself, not its position: the end of the chain must survive as the same
  // entity.
  EXPECT_EQ(edges[0].GetEnd(), far);
  // The curve listed four edges. It must now list the surviving one alone, or it would refer to
  // erased edges.
  EXPECT_EQ(model.GetState()->entities[curve.GetId()].payload.Get<detail::CurveRecord>().edges,
            std::vector<EntityId>{edges[0].GetId()});
  EXPECT_EQ(model.GetRootEntities().GetVertices().size(), 2u);
  test::ExpectValidModel(model);
}

TEST(MergeCollinearEdgesTest, SplitSideOfAFaceLosesItsExtraUse) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  // The corner at (1, 0, 0) lies in the middle of the bottom side, so the square has five edges.
  // Joining that side must also drop one edge use from the loop, which leaves four of both.
  const Face face = test::AddPolygonFace(builder, root, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}});
  Model model = *builder.Build();

  EXPECT_EQ(MergeInOperation(model), 1u);
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 4u);
  EXPECT_EQ(face.GetLoops()[0].GetEdgeUses().size(), 4u);
  test::ExpectValidModel(model);
}

struct KeepRow {
  const char* name;
  std::vector<P3> points;
  std::function<void(Model&, const EdgeChain&)> change;  // applied to the stored records before the merge
};

TEST(MergeCollinearEdgesTest, LeavesPiecesThatDifferOrDoNotRunOn) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Material red = builder.AddMaterial("red", Color{1, 0, 0, 1});
  const Layer layer = builder.AddLayer("l", Color{}, true);
  // The points of "fold back" lie on one line, but the second edge runs back from x = 2 to x = 1,
  // so being collinear is not enough: the direction must continue. From "material" on the points
  // are straight, and a difference in one attribute is the only obstacle.
  const std::vector<KeepRow> rows = {
      {"fold back", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, {}},
      {"corner", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}},
      {"material",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       [&](Model& m, const EdgeChain& c) {
         EdgeOf(m, c.edges[1]).attributes.Set(&detail::EdgeAttributes::material, red.GetId());
       }},
      {"layer",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       [&](Model& m, const EdgeChain& c) {
         EdgeOf(m, c.edges[1]).attributes.Set(&detail::EdgeAttributes::layer, layer.GetId());
       }},
      {"soft",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       [](Model& m, const EdgeChain& c) { EdgeOf(m, c.edges[0]).soft = true; }},
      {"plugin data",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       [](Model& m, const EdgeChain& c) {
         // Only the first piece has plugin data, so one side having none counts as a difference
         // too.
         EdgeOf(m, c.edges[0])
             .attributes.Set(&detail::EdgeAttributes::plugin_data,
                             detail::SharedPluginData::Make(detail::PluginDataMap{{"p", "x"}}));
       }},
  };
  std::vector<EdgeChain> chains;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<P3> points = rows[i].points;
    // Row i is moved by 10 * i along y, so row 3 lies at y = 30 and no two chains touch.
    for (P3& p : points) p.y += 10.0 * static_cast<double>(i);
    chains.push_back(AddChain(builder, points));
  }
  // Pieces of an arc never join; a third edge at the middle vertex blocks the join.
  const EdgeChain arc = AddChain(builder, {{0, -10, 0}, {1, -10, 0}, {2, -10, 0}});
  // The pieces are straight and alike, so belonging to an arc curve is all that keeps them apart.
  builder.AddArcCurve(root, arc.edges, {1, -20, 0}, 10, {0, 0, 1}, {1, 0, 0}, 0, 1, false);
  const EdgeChain branched = AddChain(builder, {{0, -20, 0}, {1, -20, 0}, {2, -20, 0}});
  builder.AddEdge(root, branched.vertices[1], builder.AddVertex(root, {1, -21, 0}), std::nullopt, false, false, false);
  Model model = *builder.Build();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Applied after Build, because the changes are made to the finished model's records. Rows
    // without a change hold an empty function, and calling that would throw.
    if (rows[i].change) rows[i].change(model, chains[i]);
  }
  // Taken after the records were altered, so the comparison below sees only what the merge does.
  const test::StateSnapshot before = test::Snapshot(*model.GetState());

  auto operation = model.BeginOperation("merge");
  ASSERT_TRUE(operation.has_value());
  EXPECT_EQ(model.GetRootEntities().MergeCollinearEdges(*operation, {}), 0u);
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  EXPECT_EQ(changes->GetChangeKinds(), ChangeCategory::kNone);
}

TEST(MergeCollinearEdgesTest, RefusesWithoutChanges) {
  ModelBuilder builder;
  // The middle vertex could be joined, so the refused calls below would have had something to
  // change.
  const EdgeChain chain = AddChain(builder, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  const ComponentDefinition definition = builder.AddComponentDefinition("d");
  const std::shared_ptr<detail::ModelState> state = builder.RootEntities().GetState().lock();
  const uint64_t inner = state->entities[definition.GetId()].payload.Get<detail::ComponentDefinitionRecord>().context;
  // A vertex inside the definition's own context, at the same position as the chain's first
  // vertex. It is the context that makes it foreign, not the place.
  const Vertex outside = builder.AddVertex(Entities(state, inner), {0, 0, 0});
  Model model = *builder.Build();
  const test::StateSnapshot before = test::Snapshot(*model.GetState());

  {
    auto other = model.BeginOperation("other");
    ASSERT_TRUE(other.has_value());
    // Aborting ends the operation while its object lives on, which gives a handle that is no
    // longer active.
    other->Abort();
    const auto refused = model.GetRootEntities().MergeCollinearEdges(*other, {});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, ModelError::kInvalidState);
  }
  auto operation = model.BeginOperation("merge");
  ASSERT_TRUE(operation.has_value());
  // The joinable vertex comes first, so a merge that worked through the list before checking all
  // of it would already have changed the model when it met the foreign one.
  const std::vector<Vertex> foreign = {chain.vertices[1], outside};
  const auto refused = model.GetRootEntities().MergeCollinearEdges(*operation, foreign);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ModelError::kInvalidEntity);
  EXPECT_EQ(refused.error().message, "vertex is outside the drawing context");
  const auto dead_context = Entities(model.GetState(), 99).MergeCollinearEdges(*operation, {});
  ASSERT_FALSE(dead_context.has_value());
  EXPECT_EQ(dead_context.error().message, "merging edges needs a valid drawing context");
  // Compares with the state from before the three refusals, so it covers all of them.
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
}

}  // namespace
}  // namespace model
