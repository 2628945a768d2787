// The fillet tool's pointer move past the limit that a short edge sets, in a context of separate boxes (12 edges
// each): with the limit cache cleared before each move, the move plans once, runs the whole limit search and plans
// the clamped value. Also one plan alone and a move that the cache answers. The argument is the context's number
// of edges; planning reads only what the chosen edge reaches, so the figures should not grow with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "model/Bevel.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Vertex.h"
#include "tools/BevelTool.h"
#include "tools/EditContext.h"
#include "viewport/View.h"

namespace tools::bench {
namespace {

using P3 = cgmath::Point3<double>;

// Every box is 1 long, 0.3 deep and 1 high: its 0.3 edges limit a fillet of its long edges.
constexpr double kDepth = 0.3;
constexpr double kSpacing = 2;
constexpr int kEdgesPerBox = 12;

// Corners bottom ring then top ring; faces facing out.
constexpr std::array<std::array<int, 4>, 6> kBoxFaces{
    {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};

void AddBox(model::ModelBuilder& builder, const P3& origin) {
  const model::Entities root = builder.RootEntities();
  std::vector<model::Vertex> corners;
  for (int i = 0; i < 8; ++i) {
    corners.push_back(builder.AddVertex(root, {origin.x + (i == 1 || i == 2 || i == 5 || i == 6 ? 1 : 0),
                                               origin.y + (i % 4 >= 2 ? kDepth : 0), origin.z + (i >= 4 ? 1 : 0)}));
  }
  std::map<std::pair<int, int>, model::Edge> edges;
  for (const auto& ring : kBoxFaces) {
    std::vector<model::EdgeUse> uses;
    for (size_t i = 0; i < 4; ++i) {
      const int a = ring[i];
      const int b = ring[(i + 1) % 4];
      const std::pair key{std::min(a, b), std::max(a, b)};
      auto found = edges.find(key);
      if (found == edges.end()) {
        found = edges
                    .emplace(key, builder.AddEdge(root, corners[static_cast<size_t>(key.first)],
                                                  corners[static_cast<size_t>(key.second)], std::nullopt, false, false,
                                                  false))
                    .first;
      }
      uses.push_back(builder.AddEdgeUse(root, found->second, a != key.first));
    }
    builder.AddFace(root, std::vector{builder.AddLoop(root, uses)}, std::nullopt, false, std::nullopt);
  }
}

model::Model BoxGrid(int64_t edge_count) {
  model::ModelBuilder builder;
  const int64_t boxes = (edge_count + kEdgesPerBox - 1) / kEdgesPerBox;
  const auto side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(boxes))));
  for (int64_t i = 0; i < boxes; ++i) {
    AddBox(builder, {static_cast<double>(i % side) * kSpacing, static_cast<double>(i / side) * kSpacing, 0});
  }
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

// A fillet tool setting the value on the first box's top front edge, in a view that looks at that box.
struct Scene {
  explicit Scene(int64_t edge_count) : model(BoxGrid(edge_count)), root(*model::InstancePath::Root(model)), edit(root) {
    view.SetViewportSize({800, 800}, {800, 800}, 1);
    view.GetCamera() = camera::Camera::MakeCamera({0.5, -3, 3}, {0.5, 0.15, 0.5}, {0, 0, 1}, true, 45);
    if (!view.RebuildQueries(model)) std::abort();
    ToolContext context = Context();
    const cgmath::Point2<float> edge = *view.ProjectPoint({0.5, 0, 1});
    if (!tool.OnPointerMove(context, 0, edge) || !tool.OnLeftButtonDown(context, 0, edge) ||
        !tool.OnLeftButtonUp(context, 0, edge) || tool.GetPhase() != BevelTool::Phase::kSetValue) {
      std::abort();
    }
    far = *view.ProjectPoint({0.5, kDepth, 2});
  }
  ToolContext Context() { return {view, ToolDocument{model, edit.selection, edit, root}}; }

  model::Model model;
  model::InstancePath root;
  tools::EditContext edit;
  viewport::View view;
  BevelTool tool{model::BevelProfile::kFillet};
  cgmath::Point2<float> far{};
};

void BM_BevelMoveWithLimitSearch(benchmark::State& state) {
  Scene scene(state.range(0));
  for (auto _ : state) {
    scene.tool.ClearLimitCache();
    ToolContext context = scene.Context();
    if (!scene.tool.OnPointerMove(context, 0, scene.far) || !scene.tool.Plan() || scene.tool.LimitEdges().empty()) {
      std::abort();
    }
  }
}
BENCHMARK(BM_BevelMoveWithLimitSearch)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_BevelMoveAnsweredByTheCache(benchmark::State& state) {
  Scene scene(state.range(0));
  for (auto _ : state) {
    ToolContext context = scene.Context();
    if (!scene.tool.OnPointerMove(context, 0, scene.far) || !scene.tool.Plan()) std::abort();
  }
}
BENCHMARK(BM_BevelMoveAnsweredByTheCache)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_BevelPlanAlone(benchmark::State& state) {
  Scene scene(state.range(0));
  const model::Edge& edge = scene.tool.Edges().front();
  model::BevelOptions options;
  options.distance = 0.1;
  for (auto _ : state) {
    auto plan = scene.model.GetRootEntities().PlanBevel(std::vector{edge}, options, {}, {});
    if (!plan) std::abort();
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_BevelPlanAlone)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tools::bench
