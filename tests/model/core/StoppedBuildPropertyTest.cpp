// A run's stop may fall inside any pass: a cache a stopped pass built answers its next query as a fresh rebuild
// does, and an operation stopped inside any of its passes fails and rolls back whole, or finishes whole, with the
// caches following it through undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/DerivedData.h"
#include "core/detail/ModelState.h"
#include "foundation/parallel/SplitPassesFrom.h"
#include "foundation/parallel/StopAfterRange.h"
#include "foundation/parallel/StopToken.h"
#include "model/EntitySnapshot.h"
#include "model/Face.h"
#include "model/MeshPolygon.h"
#include "model/ModelBuilder.h"
#include "model/StopCheck.h"

namespace model::test {
namespace {

using detail::BBox3;
using detail::ModelState;
using detail::Point3;

// Enough edges in the root that its grid and live boxes split into ranges, and enough records that the instance
// index does.
constexpr uint32_t kRootRows = 185;
constexpr uint32_t kDefinitionRows = 40;
// The operations' model: their costly passes split from a few items on, and a model the size of the caches' would
// make a sweep of every operation take many minutes under the sanitizers.
constexpr uint32_t kOperationRootRows = 40;
constexpr uint32_t kOperationDefinitionRows = 12;
constexpr int kPlacements = 40;
// The least items from which the passes of the operations' sweep split.
constexpr size_t kOperationSplitFrom = 64;

// A grid of `rows` by `rows` unit quads at height `z`, starting at `x0`.
void AddQuadGrid(ModelBuilder& builder, const Entities& context, uint32_t rows, double x0, double z) {
  std::vector<Point3> points;
  for (uint32_t y = 0; y <= rows; ++y) {
    for (uint32_t x = 0; x <= rows; ++x) points.push_back({x0 + x, static_cast<double>(y), z + 0.001 * ((x * y) % 7)});
  }
  std::vector<MeshPolygon> polygons;
  const auto at = [&](uint32_t x, uint32_t y) { return y * (rows + 1) + x; };
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < rows; ++x) {
      polygons.push_back({{at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)}, std::nullopt});
    }
  }
  ASSERT_TRUE(builder.AddMesh(context, points, polygons, {}).has_value());
}

// The root holds four quad grids of `root_rows` / 2 rows with groups of one definition between them, so that
// placements lie in every id range the instance index reads; the definition holds a grid of its own, whose hull its
// placements are bounded by.
Model BuildGridModel(uint32_t root_rows, uint32_t definition_rows) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const ComponentDefinition definition = builder.AddComponentDefinition("Tile");
  AddQuadGrid(builder, definition.GetEntities(), definition_rows, 0, 0);
  for (int part = 0; part < 4; ++part) {
    AddQuadGrid(builder, root, root_rows / 2, part * 100.0, part);
    for (int i = 0; i < kPlacements / 4; ++i) {
      // Apart from each other, so that an explode integrates nothing.
      const double x = (part * kPlacements / 4 + i) * (definition_rows + 2.0);
      builder.AddGroup(root, "Placed", definition,
                       cgmath::Affine3<double>::Translation({x, -60.0 - definition_rows, 0}), std::nullopt, false);
    }
  }
  std::expected<Model, ModelError> built = builder.Build();
  EXPECT_TRUE(built.has_value());
  return std::move(built).value_or(Model{});
}

const std::vector<BBox3> kProbes = {
    BBox3::FromCorners({0, 0, -1}, {10, 10, 5}),
    BBox3::FromCorners({150, 30, -1}, {260, 80, 5}),
    BBox3::FromCorners({-1000, -1000, -1000}, {1000, 1000, 1000}),
    BBox3::FromCorners({395, 91, 2.5}, {400, 93, 3.5}),
};

// What the caches answer, asked outside any run: each test compares the cache it stops with a fresh one.
struct Answers {
  std::vector<std::vector<EntityId>> instances;
  std::vector<std::vector<EntityId>> vertices_in_box;
  std::vector<std::vector<EntityId>> edges_in_box;
  std::vector<std::optional<EntityId>> edge_in_plane;
  std::vector<std::vector<EntityId>> faces_in_box;
  std::vector<std::optional<BBox3>> element_bounds;
  std::vector<std::optional<BBox3>> context_bounds;
  // Per context, the span its vertex tree gives where it keeps one, else the span of its geometry: a fresh rebuild
  // keeps no tree, so a kept tree must give what a pass over every vertex measures.
  std::vector<std::optional<BBox3>> vertex_spans;
  // A hull is kept until its context changes, also once nothing places the context any more, where a rebuild
  // makes none: hulls are compared where both have one.
  std::vector<std::optional<std::vector<Point3>>> hulls;
  bool operator==(const Answers& other) const {
    const auto same_hulls = [&] {
      if (hulls.size() != other.hulls.size()) return false;
      for (size_t c = 0; c < hulls.size(); ++c) {
        if (hulls[c] && other.hulls[c] && *hulls[c] != *other.hulls[c]) return false;
      }
      return true;
    };
    return instances == other.instances && vertices_in_box == other.vertices_in_box &&
           edges_in_box == other.edges_in_box && edge_in_plane == other.edge_in_plane &&
           faces_in_box == other.faces_in_box && element_bounds == other.element_bounds &&
           context_bounds == other.context_bounds && vertex_spans == other.vertex_spans && same_hulls();
  }
};

void AskInstances(ModelState& state, Answers& answers) {
  for (const EntityId definition : state.definitions) {
    const auto placed = state.InstancesOf(definition);
    answers.instances.emplace_back(placed.begin(), placed.end());
  }
}

void AskGrid(ModelState& state, Answers& answers) {
  for (const BBox3& box : kProbes) {
    answers.vertices_in_box.push_back(state.VerticesInBox(0, box));
    answers.edges_in_box.push_back(state.EdgesInBox(0, box));
  }
}

void AskEdgeTree(ModelState& state, Answers& answers) {
  for (const BBox3& box : kProbes) {
    answers.edge_in_plane.push_back(
        state.LowestEdgeInPlaneAcross(0, box.min, {0, 0, 1}, 0.0005, {1, 0, 0}, [](EntityId) { return true; }));
  }
}

void AskFaceIndex(ModelState& state, Answers& answers) {
  detail::FaceIndex& faces = state.GetFaceIndex(0);
  for (const BBox3& box : kProbes) answers.faces_in_box.push_back(faces.FindFacesInBox(box, {}));
}

void AskDerivedData(ModelState& state, Answers& answers) {
  for (uint64_t id = 0; id < state.element_bounds.Size(); ++id) {
    answers.element_bounds.push_back(state.element_bounds.Bounds(state.entities, EntityId(id)));
  }
  for (uint64_t context = 0; context < state.context_derived.size(); ++context) {
    const detail::ContextDerivedData& derived = state.context_derived[context];
    answers.context_bounds.push_back(derived.bounds);
    const detail::VertexSpanTree& tree = state.vertex_span_trees[context];
    answers.vertex_spans.push_back(tree.Valid() ? tree.Span() : derived.geometry_bounds);
    answers.hulls.push_back(derived.hull);
  }
}

using Asks = std::vector<void (*)(ModelState&, Answers&)>;
const Asks kEveryCache = {AskInstances, AskGrid, AskEdgeTree, AskFaceIndex, AskDerivedData};

Answers Ask(ModelState& state, const Asks& asks = kEveryCache) {
  Answers answers;
  for (const auto ask : asks) ask(state, answers);
  return answers;
}

// Each cache is dropped and the derived data marked stale, so that the next query or rebuild makes them afresh.
void DropCaches(ModelState& state) {
  state.InvalidateInstanceIndex();
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    state.InvalidateContext(context);
    detail::MarkContextStale(state, context, true);
  }
}

// The answers of caches made afresh, outside any run.
Answers FreshAnswers(ModelState& state, const Asks& asks = kEveryCache) {
  DropCaches(state);
  state.RebuildDerivedData();
  return Ask(state, asks);
}

// The passes `call` runs under a token, and the number of ranges of each.
std::vector<size_t> PassesOf(const std::function<void()>& call) {
  parallel::StopToken token;
  const parallel::StopScope scope(&token);
  const parallel::StopAfterRange count(std::numeric_limits<size_t>::max(), 0);
  call();
  return count.PassRanges();
}

// A few ranges of a pass of `ranges`: the first, one inside and the last.
std::set<size_t> SweptRanges(size_t ranges) {
  return {0, ranges / 2, ranges - 1};
}

// The stops an operation's sweep tries: an operation runs thousands of passes, most on the calling thread alone.
// Every pass that splits, up to kSplitPasses of them spread over the run, after its first, a middle or its last
// range in turn; and kWholePasses of the others spread over the run.
constexpr size_t kSplitPasses = 8;
constexpr size_t kWholePasses = 6;

std::vector<std::pair<size_t, size_t>> SweptStops(const std::vector<size_t>& passes) {
  std::vector<size_t> split;
  std::vector<size_t> whole;
  for (size_t pass = 0; pass < passes.size(); ++pass) (passes[pass] > 1 ? split : whole).push_back(pass);
  std::vector<std::pair<size_t, size_t>> stops;
  const auto spread = [](const std::vector<size_t>& all, size_t most) {
    std::vector<size_t> picked;
    for (size_t i = 0; i < std::min(most, all.size()); ++i)
      picked.push_back(all[i * all.size() / std::min(most, all.size())]);
    return picked;
  };
  size_t turn = 0;
  for (const size_t pass : spread(split, kSplitPasses)) {
    const size_t ranges = passes[pass];
    const size_t choices[] = {0, ranges / 2, ranges - 1};
    stops.emplace_back(pass, choices[turn++ % 3]);
  }
  for (const size_t pass : spread(whole, kWholePasses)) stops.emplace_back(pass, 0);
  return stops;
}

// Calls `call` under a stop tripped after each swept range of each of its passes, then `check`.
void SweepStops(const std::function<void()>& call, const std::function<void()>& check) {
  const std::vector<size_t> passes = PassesOf(call);
  ASSERT_TRUE(std::ranges::any_of(passes, [](size_t ranges) { return ranges > 1; }))
      << "no pass split into ranges: the model is too small";
  for (size_t pass = 0; pass < passes.size(); ++pass) {
    for (const size_t range : SweptRanges(passes[pass])) {
      SCOPED_TRACE(testing::Message() << "stopped after range " << range << " of pass " << pass << " of "
                                      << passes.size());
      {
        parallel::StopToken token;
        const parallel::StopScope scope(&token);
        const parallel::StopAfterRange stop(pass, range);
        call();
      }
      ASSERT_NO_FATAL_FAILURE(check());
    }
  }
}

class StoppedBuildTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { model_ = new Model(BuildGridModel(kRootRows, kDefinitionRows)); }
  static void TearDownTestSuite() { delete model_; }
  static ModelState& State() { return *model_->GetState(); }

  // Stops every pass of building one cache partway; the cache's next answers are a fresh one's.
  static void SweepCache(const Asks& asks, const std::function<void(ModelState&)>& drop,
                         const std::function<void(ModelState&)>& build) {
    const Answers fresh = FreshAnswers(State(), asks);
    SweepStops(
        [&] {
          drop(State());
          build(State());
        },
        [&] { ASSERT_TRUE(Ask(State(), asks) == fresh); });
  }

  static Model* model_;
};

Model* StoppedBuildTest::model_ = nullptr;

TEST_F(StoppedBuildTest, TheInstanceIndex) {
  const EntityId definition = State().definitions[0];
  ASSERT_EQ(State().InstancesOf(definition).size(), size_t{kPlacements});
  SweepCache(
      {AskInstances}, [](ModelState& state) { state.InvalidateInstanceIndex(); },
      [&](ModelState& state) { static_cast<void>(state.InstancesOf(definition)); });
}

// The answers the sweeps compare with are a whole build's: a kept bucket that lost a placement is not asked again.
TEST_F(StoppedBuildTest, FreshAnswersBuildTheInstanceIndexWhole) {
  const EntityId definition = State().definitions[0];
  const EntityId lost = State().InstancesOf(definition).front();
  detail::QueryIndices& indices = State().query_indices;
  indices.instances_by_definition.Find(definition)->EraseSorted(indices.instance_pool, lost);
  ASSERT_EQ(State().InstancesOf(definition).size(), size_t{kPlacements - 1});
  const Answers fresh = FreshAnswers(State(), {AskInstances});
  ASSERT_FALSE(fresh.instances.empty());
  EXPECT_EQ(fresh.instances[0].size(), size_t{kPlacements});
}

TEST_F(StoppedBuildTest, TheSpatialGrid) {
  SweepCache(
      {AskGrid}, [](ModelState& state) { state.InvalidateContext(0); },
      [](ModelState& state) { static_cast<void>(state.VerticesInBox(0, kProbes[0])); });
}

TEST_F(StoppedBuildTest, TheEdgeTree) {
  SweepCache(
      {AskEdgeTree},
      // The tree is made on one thread, from the boxes of a grid rebuilt first.
      [](ModelState& state) { state.InvalidateContext(0); },
      [](ModelState& state) {
        static_cast<void>(
            state.LowestEdgeInPlaneAcross(0, {0, 0, 0}, {0, 0, 1}, 0.0005, {1, 0, 0}, [](EntityId) { return true; }));
      });
}

TEST_F(StoppedBuildTest, TheFaceIndex) {
  SweepCache(
      {AskFaceIndex}, [](ModelState& state) { state.InvalidateFaceIndex(0); },
      [](ModelState& state) { static_cast<void>(state.GetFaceIndex(0)); });
}

// The live boxes, the bounds and the placed contexts' hulls.
TEST_F(StoppedBuildTest, TheDerivedData) {
  ASSERT_TRUE(State().context_derived.at(1).hull.has_value()) << "the placed definition has a hull";
  SweepCache(
      {AskDerivedData},
      [](ModelState& state) {
        for (uint64_t context = 0; context < state.contexts.size(); ++context) {
          detail::MarkContextStale(state, context, true);
        }
      },
      [](ModelState& state) { state.RebuildDerivedData(); });
}

// One operation on the large model, run in `operation`.
struct OperationCase {
  std::string name;
  std::function<std::expected<void, ModelError>(Model&, const ModelOperation&)> run;
};

std::expected<void, ModelError> Ignore(const auto& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

std::vector<DrawingElement> RootElements(const Model& model, EntityType type) {
  std::vector<DrawingElement> found;
  for (const DrawingElement& element : model.GetRootEntities().GetElements()) {
    if (element.GetType() == type) found.push_back(element);
  }
  return found;
}

// The faces of the root's first grid.
std::vector<DrawingElement> FirstGridFaces(const Model& model) {
  constexpr double kFirstGridEnd = kOperationRootRows / 2 + 0.5;
  const ModelState& state = *model.GetState();
  std::vector<DrawingElement> faces;
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    const std::optional<BBox3> box = state.element_bounds.Bounds(state.entities, face.GetId());
    if (box && box->max.x <= kFirstGridEnd) faces.push_back(face);
  }
  return faces;
}

const std::vector<OperationCase>& OperationCases() {
  static const std::vector<OperationCase> cases = {
      {"a large mesh added",
       [](Model& model, const ModelOperation& operation) {
         std::vector<cgmath::Point3<double>> points;
         std::vector<MeshPolygon> polygons;
         constexpr uint32_t kRows = 40;
         for (uint32_t y = 0; y <= kRows; ++y) {
           for (uint32_t x = 0; x <= kRows; ++x) points.push_back({double(x), double(y), 40});
         }
         for (uint32_t y = 0; y < kRows; ++y) {
           for (uint32_t x = 0; x < kRows; ++x) {
             const uint32_t at = y * (kRows + 1) + x;
             polygons.push_back({{at, at + 1, at + kRows + 2, at + kRows + 1}, std::nullopt});
           }
         }
         return Ignore(model.GetRootEntities().AddMesh(operation, points, polygons, {}));
       }},
      {"a grid's faces erased",
       [](Model& model, const ModelOperation& operation) {
         return model.GetRootEntities().EraseElements(operation, FirstGridFaces(model));
       }},
      {"every root element moved",
       [](Model& model, const ModelOperation& operation) {
         return model.GetRootEntities().TransformEntities(operation, model.GetRootEntities().GetElements(),
                                                          cgmath::Affine3<double>::Translation({0, 0, 7}));
       }},
      {"a grid and the groups pasted",
       [](Model& model, const ModelOperation& operation) -> std::expected<void, ModelError> {
         std::vector<DrawingElement> copied = FirstGridFaces(model);
         for (const DrawingElement& group : RootElements(model, EntityType::kGroup)) copied.push_back(group);
         auto snapshot = EntitySnapshot::Capture(model.GetRootEntities(), copied);
         if (!snapshot) return std::unexpected(snapshot.error());
         return Ignore(model.GetRootEntities().PasteEntities(operation, *snapshot,
                                                             cgmath::Affine3<double>::Translation({0, 0, 50})));
       }},
      {"the groups exploded",
       [](Model& model, const ModelOperation& operation) {
         return Ignore(model.GetRootEntities().Explode(operation, RootElements(model, EntityType::kGroup)));
       }},
      {"a grid made a group",
       [](Model& model, const ModelOperation& operation) {
         return Ignore(model.GetRootEntities().MakeGroup(operation, FirstGridFaces(model)));
       }},
  };
  return cases;
}

// Each operation stopped inside each of its passes fails with the stop and rolls back to the model as it was, or
// finishes; a finished one is committed, undone and redone. After each step the caches answer as fresh ones do.
TEST(StoppedOperationTest, AStopInAnyPassRollsBackWholeOrTheOperationFinishes) {
  // The passes of the operations' small model split as a large model's do, those building the caches included, so
  // that a stop falls between the ranges of the passes the caches are built in.
  const parallel::SplitPassesFrom split(kOperationSplitFrom);
  for (const OperationCase& c : OperationCases()) {
    SCOPED_TRACE(c.name);
    Model model = BuildGridModel(kOperationRootRows, kOperationDefinitionRows);
    ModelState& state = *model.GetState();
    const StateSnapshot before = Snapshot(state);
    const auto expect_fresh_caches = [&] {
      const Answers kept = Ask(state);
      ASSERT_TRUE(kept == FreshAnswers(state));
    };
    // What a stopped run built and kept, the derived data brought up to date from what it noted.
    const auto expect_fresh_caches_in_run = [&] {
      state.RebuildDerivedData();
      ASSERT_NO_FATAL_FAILURE(expect_fresh_caches());
    };
    std::vector<size_t> passes;
    {
      auto operation = model.BeginOperation(c.name);
      ASSERT_TRUE(operation.has_value());
      passes = PassesOf([&] { ASSERT_TRUE(c.run(model, *operation).has_value()); });
      operation->Abort();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameModelAs(Snapshot(state), before));
    for (const auto& [pass, range] : SweptStops(passes)) {
      SCOPED_TRACE(testing::Message() << "stopped after range " << range << " of pass " << pass << " of "
                                      << passes.size());
      auto operation = model.BeginOperation(c.name);
      ASSERT_TRUE(operation.has_value());
      std::expected<void, ModelError> result;
      {
        parallel::StopToken token;
        const parallel::StopScope scope(&token);
        const parallel::StopAfterRange stop(pass, range);
        result = c.run(model, *operation);
      }
      if (!result) {
        EXPECT_EQ(result.error(), StoppedError());
        ASSERT_NO_FATAL_FAILURE(expect_fresh_caches_in_run()) << "as the stopped run left them";
        operation->Abort();
        ASSERT_NO_FATAL_FAILURE(ExpectSameModelAs(Snapshot(state), before)) << "rolled back";
        ASSERT_NO_FATAL_FAILURE(expect_fresh_caches());
        continue;
      }
      ASSERT_TRUE(operation->Commit().has_value());
      ASSERT_NO_FATAL_FAILURE(expect_fresh_caches());
      ExpectValidModel(model);
      ASSERT_TRUE(model.Undo().has_value());
      ASSERT_NO_FATAL_FAILURE(ExpectSameModelAs(Snapshot(state), before)) << "undone";
      ASSERT_NO_FATAL_FAILURE(expect_fresh_caches());
      ASSERT_TRUE(model.Redo().has_value());
      ASSERT_NO_FATAL_FAILURE(expect_fresh_caches());
      ASSERT_TRUE(model.Undo().has_value());
    }
  }
}

}  // namespace
}  // namespace model::test
