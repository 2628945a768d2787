// The span of a large context's vertices, kept in a tree that each commit redoes for the ids it touched: after any
// sequence of edits, undos, redos and aborts it equals the span a pass over every vertex measures, and the derived
// data built on it equal a rebuild of everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "core/detail/DerivedData.h"
#include "core/detail/ModelState.h"
#include "core/detail/VertexSpanTree.h"
#include "model/Color.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Vertex.h"

namespace model::test {
namespace {

using Box = cgmath::BBox3<double>;
using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

// Rows of short loose edges: enough vertices in each context for it to keep a tree.
constexpr int kSpanRows = 24;
constexpr int kSpanEdgesPerRow = 30;

void AddSpanRows(ModelBuilder& builder, const Entities& context, double z) {
  for (int row = 0; row < kSpanRows; ++row) {
    for (int i = 0; i < kSpanEdgesPerRow; ++i) {
      const Vertex start = builder.AddVertex(context, {i * 1.0, row * 1.0, z});
      const Vertex end = builder.AddVertex(context, {i * 1.0 + 0.5, row * 1.0, z});
      builder.AddEdge(context, start, end, std::nullopt, false, false, false);
    }
  }
}

// The root's rows and an instance, turned, of a definition of rows of its own.
Model BuildSpanRowsModel() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  AddSpanRows(builder, root, 0);
  const ComponentDefinition definition = builder.AddComponentDefinition("Rows");
  AddSpanRows(builder, definition.GetEntities(), 1);
  builder.AddComponentInstance(root, "Placed", definition,
                               cgmath::Affine3<double>::Rotation({0, 50, 0}, {0, 0, 1}, 30.0), std::nullopt, false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  return std::move(built).value_or(Model{});
}

// What a pass over every vertex of the list measures.
std::optional<Box> WholeSpan(const detail::ModelState& state, uint64_t context) {
  std::optional<Box> span;
  for (const EntityId id : state.contexts[context].vertices) {
    detail::Grow(span, state.element_bounds.Bounds(state.entities, id));
  }
  return span;
}

// Every live context's span is the whole pass's; returns how many contexts answered from a tree.
int ExpectSpansAsMeasuredWhole(const detail::ModelState& state) {
  int from_trees = 0;
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    if (!state.contexts[context].live) continue;
    const std::optional<Box> whole = WholeSpan(state, context);
    EXPECT_EQ(state.context_derived[context].geometry_bounds, whole) << "context " << context;
    const detail::VertexSpanTree& tree = state.vertex_span_trees[context];
    if (!tree.Valid()) continue;
    ++from_trees;
    EXPECT_EQ(tree.Span(), whole) << "context " << context;
    detail::VertexSpanTree fresh;
    fresh.Build(state.entities, state.element_bounds, state.contexts[context].vertices);
    EXPECT_TRUE(tree == fresh) << "context " << context << " keeps a block a fresh build does not";
  }
  return from_trees;
}

// Element and context bounds as a rebuild of every context from scratch gives them, which drops the trees.
void ExpectBoundsAsEveryContextRebuilt(detail::ModelState& state) {
  std::vector<std::optional<Box>> entities;
  for (uint64_t id = 0; id < state.element_bounds.Size(); ++id) {
    entities.push_back(state.element_bounds.Bounds(state.entities, EntityId(id)));
  }
  std::vector<std::optional<Box>> contexts;
  for (const auto& derived : state.context_derived) contexts.push_back(derived.bounds);
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    detail::MarkContextStale(state, context, true);
  }
  state.RebuildDerivedData();
  for (uint64_t id = 0; id < entities.size(); ++id) {
    ASSERT_EQ(entities[id], state.element_bounds.Bounds(state.entities, EntityId(id))) << "entity " << id;
  }
  for (size_t context = 0; context < contexts.size(); ++context) {
    ASSERT_EQ(contexts[context], state.context_derived[context].bounds) << "context " << context;
  }
}

// Random edits that reach the span's faces often: the vertices moved are mostly extreme ones, and new geometry
// lands inside and outside the span.
class SpanEditor {
 public:
  SpanEditor(Model& model, uint32_t seed) : model_(model), random_(seed) {}

  void Edit(const ModelOperation& operation) {
    const Entities context = Pick(2) == 0 ? Definition() : model_.GetRootEntities();
    switch (Pick(6)) {
      case 0:
      case 1:
        MoveSome(operation, context);
        break;
      case 2: {
        const Point3 start = Somewhere();
        const Point3 points[] = {start, start + Vector3{Offset(), Offset(), 0}, start + Vector3{0, Offset(), 1}};
        static_cast<void>(context.AddEdges(operation, points, std::nullopt, FaceFill{}));
        break;
      }
      case 3: {
        std::vector<Edge> edges = context.GetEdges();
        if (edges.empty()) break;
        const Edge erased[] = {edges[Pick(edges.size())]};
        static_cast<void>(context.EraseEdges(operation, erased));
        break;
      }
      case 4:
        DrawSquare(operation, context);
        break;
      default:
        ChangeAFace(operation, context);
        break;
    }
  }

 private:
  size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random_); }
  double Offset() { return std::uniform_real_distribution<double>(-3, 3)(random_); }
  Point3 Somewhere() {
    std::uniform_real_distribution<double> coordinate(-5, 35);
    return {coordinate(random_), coordinate(random_), std::uniform_real_distribution<double>(-1, 2)(random_)};
  }
  Entities Definition() const {
    for (const ComponentDefinition& definition : model_.GetDefinitions()) return definition.GetEntities();
    return model_.GetRootEntities();
  }

  // A few vertices, each the lowest or highest on an axis, or one from inside.
  void MoveSome(const ModelOperation& operation, const Entities& context) {
    std::vector<Vertex> all = context.GetVertices();
    if (all.empty()) return;
    std::vector<Vertex> moved;
    const size_t count = 1 + Pick(4);
    for (size_t i = 0; i < count; ++i) {
      const size_t axis = Pick(4);
      if (axis == 3) {
        moved.push_back(all[Pick(all.size())]);
        continue;
      }
      const auto coordinate = [&](const Vertex& vertex) {
        const Point3 p = vertex.GetPosition();
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
      };
      const auto less = [&](const Vertex& a, const Vertex& b) { return coordinate(a) < coordinate(b); };
      moved.push_back(Pick(2) == 0 ? *std::ranges::min_element(all, less) : *std::ranges::max_element(all, less));
    }
    std::ranges::sort(moved, {}, &Vertex::GetId);
    moved.erase(std::ranges::unique(moved, {}, &Vertex::GetId).begin(), moved.end());
    std::vector<Vector3> offsets;
    for (size_t i = 0; i < moved.size(); ++i) offsets.push_back({Offset(), Offset(), Offset() / 3});
    static_cast<void>(context.MoveVertices(operation, moved, offsets));
  }

  void DrawSquare(const ModelOperation& operation, const Entities& context) {
    const Point3 corner = Somewhere();
    const double side = 0.2 + Pick(5) * 0.3;
    const Point3 corners[] = {corner, corner + Vector3{side, 0, 0}, corner + Vector3{side, side, 0},
                              corner + Vector3{0, side, 0}, corner};
    static_cast<void>(context.AddEdges(operation, corners, std::nullopt, FaceFill{.fill = true}));
  }

  // Paints a face or pushes it out.
  void ChangeAFace(const ModelOperation& operation, const Entities& context) {
    std::vector<Face> faces = context.GetFaces();
    if (faces.empty()) return DrawSquare(operation, context);
    const Face& face = faces[Pick(faces.size())];
    if (Pick(2) == 0) {
      static_cast<void>(face.Paint(operation, Color{0.5f, 0.2f, 0.1f, 1.0f}));
    } else {
      static_cast<void>(face.Extrude(operation, Offset(), cgmath::Affine3<double>()));
    }
  }

  Model& model_;
  std::mt19937 random_;
};

TEST(VertexSpanTree, FollowsRandomEditsUndoRedoAndAbortsAsAPassOverEveryVertex) {
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Model model = BuildSpanRowsModel();
    detail::ModelState& state = *model.GetState();
    SpanEditor editor(model, seed);
    std::mt19937 choices(seed);
    int from_trees = 0;
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      auto operation = model.BeginOperation("Random");
      ASSERT_TRUE(operation.has_value());
      editor.Edit(*operation);
      if (choices() % 6 == 0) {
        operation->Abort();
      } else {
        ASSERT_TRUE(operation->Commit().has_value());
      }
      from_trees += ExpectSpansAsMeasuredWhole(state);
      if (choices() % 4 == 0 && model.Undo().has_value()) {
        from_trees += ExpectSpansAsMeasuredWhole(state);
        if (choices() % 2 == 0 && model.Redo().has_value()) from_trees += ExpectSpansAsMeasuredWhole(state);
      }
      // Now and then everything is rebuilt, which the trees then start again from.
      if (step % 20 == 19) {
        ASSERT_NO_FATAL_FAILURE(ExpectBoundsAsEveryContextRebuilt(state));
      }
    }
    EXPECT_GT(from_trees, 80) << "the edits answered from trees too seldom to test them";
    ASSERT_NO_FATAL_FAILURE(ExpectBoundsAsEveryContextRebuilt(state));
  }
}

// Blocks of the tree meet at ids that are multiples of 64 and of 64 * 64: vertices on either side of a seam that
// leave and come back, and a list that empties, give the pass's span at each step.
TEST(VertexSpanTree, UpdatesAcrossBlockSeamsAndDownToNoVertices) {
  Model model = BuildSpanRowsModel();
  detail::ModelState& state = *model.GetState();
  detail::MemberIds vertices = state.contexts[0].vertices;
  detail::VertexSpanTree tree;
  tree.Build(state.entities, state.element_bounds, vertices);
  ASSERT_EQ(tree.Span(), WholeSpan(state, 0));
  const auto span_of = [&](const detail::MemberIds& list) {
    std::optional<Box> span;
    for (const EntityId id : list) detail::Grow(span, state.element_bounds.Bounds(state.entities, id));
    return span;
  };
  std::vector<EntityId> order = vertices.ToVector();
  // Leaving from the far end inwards, then from the near end, across every seam on the way.
  std::vector<EntityId> leaving(order.rbegin(), order.rbegin() + static_cast<ptrdiff_t>(order.size() / 2));
  leaving.insert(leaving.end(), order.begin(), order.end() - static_cast<ptrdiff_t>(order.size() / 2));
  for (size_t i = 0; i < leaving.size(); ++i) {
    ASSERT_TRUE(vertices.Erase(leaving[i]));
    const EntityId touched[] = {leaving[i]};
    tree.Update(state.entities, state.element_bounds, vertices, touched);
    ASSERT_EQ(tree.Span(), span_of(vertices)) << "after " << i + 1 << " left";
  }
  ASSERT_TRUE(vertices.empty());
  EXPECT_FALSE(tree.Span().has_value());
  // Coming back all at once, listed as touched with repeats.
  for (const EntityId id : order) vertices.Insert(id);
  std::vector<EntityId> touched = order;
  touched.insert(touched.end(), order.begin(), order.end());
  tree.Update(state.entities, state.element_bounds, vertices, touched);
  EXPECT_EQ(tree.Span(), WholeSpan(state, 0));
}

// A list long enough to be read in ranges on several threads: blocks the ranges share are united, so the tree is
// the one the blocks redone one by one give.
TEST(VertexSpanTree, ABuildInParallelRangesEqualsOneRedoneBlockByBlock) {
  constexpr int kEdges = 40000;
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  for (int i = 0; i < kEdges; ++i) {
    const Vertex start = builder.AddVertex(root, {std::sin(i * 0.37) * i, std::cos(i * 0.37) * i, i % 13 * 0.1});
    const Vertex end = builder.AddVertex(root, {std::sin(i * 0.37) * i + 0.5, std::cos(i * 0.37) * i, 0});
    builder.AddEdge(root, start, end, std::nullopt, false, false, false);
  }
  auto built = builder.Build();
  ASSERT_TRUE(built.has_value());
  const detail::ModelState& state = *built->GetState();
  const detail::MemberIds& vertices = state.contexts[0].vertices;
  ASSERT_GE(vertices.size(), size_t{65536}) << "short enough for one thread";
  detail::VertexSpanTree in_ranges;
  in_ranges.Build(state.entities, state.element_bounds, vertices);
  detail::VertexSpanTree block_by_block;
  block_by_block.Build(state.entities, state.element_bounds, detail::MemberIds{});
  const std::vector<EntityId> every = vertices.ToVector();
  block_by_block.Update(state.entities, state.element_bounds, vertices, every);
  EXPECT_TRUE(in_ranges == block_by_block);
  EXPECT_EQ(in_ranges.Span(), WholeSpan(state, 0));
}

}  // namespace
}  // namespace model::test
