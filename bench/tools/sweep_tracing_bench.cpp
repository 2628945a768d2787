// Tracing a sweep path: one pointer move that extends a traced path of 100 edges by one, planned with a 16-edge
// profile, in a context that also holds 1,000 or 100,000 other faces (goal: p95 at most 16 ms, and at 100,000 faces
// within twice the figure at 1,000). Between timed moves a move onto the path's last edge cuts it back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "model/Entities.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "tools/EditContext.h"
#include "tools/SweepTool.h"
#include "viewport/View.h"

namespace tools::bench {
namespace {

using Point = cgmath::Point3<double>;

constexpr int kChainEdges = 102;
constexpr int kProfileEdges = 16;

Point Midpoint(int edge) {
  return {edge + 0.5, 0, 0};
}

// A straight chain of loose edges along +x, a 16-gon standing across its start above the ground, and a grid of
// separate half-metre squares a metre below, `others` of them, behind the camera so that every pick sees the same.
model::Model TracingScene(int others) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  std::vector<model::Vertex> chain;
  for (int i = 0; i <= kChainEdges; ++i) chain.push_back(builder.AddVertex(root, {double(i), 0, 0}));
  for (int i = 0; i < kChainEdges; ++i) {
    builder.AddEdge(root, chain[static_cast<size_t>(i)], chain[static_cast<size_t>(i) + 1], std::nullopt, false, false,
                    false);
  }
  const auto add_face = [&](const std::vector<Point>& points) {
    std::vector<model::Vertex> corners;
    for (const Point& p : points) corners.push_back(builder.AddVertex(root, p));
    std::vector<model::EdgeUse> uses;
    for (size_t i = 0; i < corners.size(); ++i) {
      const model::Edge edge =
          builder.AddEdge(root, corners[i], corners[(i + 1) % corners.size()], std::nullopt, false, false, false);
      uses.push_back(builder.AddEdgeUse(root, edge, false));
    }
    const std::vector<model::Loop> loops{builder.AddLoop(root, uses)};
    builder.AddFace(root, loops, std::nullopt, false, std::nullopt);
  };
  std::vector<Point> profile;
  for (int k = 0; k < kProfileEdges; ++k) {
    const double angle = 2 * std::numbers::pi * k / kProfileEdges;
    profile.push_back({0, 0.3 * std::cos(angle), 0.5 + 0.3 * std::sin(angle)});
  }
  add_face(profile);
  const int side = static_cast<int>(std::ceil(std::sqrt(others)));
  for (int i = 0; i < others; ++i) {
    const double x = (i % side) - side / 2.0 + kChainEdges / 2.0;
    const double y = -20.0 - (i / side);
    add_face({{x, y, -1}, {x + 0.5, y, -1}, {x + 0.5, y + 0.5, -1}, {x, y + 0.5, -1}});
  }
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

double Percentile(std::vector<double> samples, double fraction) {
  std::ranges::sort(samples);
  return samples[static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

void BM_SweepTracingExtendsPath(benchmark::State& bench) {
  const int others = static_cast<int>(bench.range(0));
  model::Model model = TracingScene(others);
  const model::InstancePath root = *model::InstancePath::Root(model);
  tools::EditContext edit(root);
  viewport::View view;
  view.SetViewportSize({800, 800}, {800, 800}, 1);
  if (!view.RebuildQueries(model)) std::abort();
  const auto look_at = [&](const Point& target) {
    view.GetCamera() =
        camera::Camera::MakeCamera(target + cgmath::Vector3<double>{2, -3, 6}, target, {0, 0, 1}, true, 45);
  };
  const auto pixel = [&](const Point& point) { return *view.ProjectPoint(point); };

  SweepTool tool;
  ToolContext context{view, ToolDocument{model, edit.selection, edit, root}};
  look_at({0, 0, 0});
  if (!tool.OnLeftButtonDown(context, 0, pixel({0, 0, 0.5})) || !tool.OnLeftButtonUp(context, 0, pixel({0, 0, 0.5})))
    std::abort();
  if (!tool.OnPointerMove(context, 0, pixel(Midpoint(0))) || tool.PathEdges().size() != 1) std::abort();
  look_at({kChainEdges - 2.0, 0, 0});
  std::vector<double> milliseconds;
  for (auto _ : bench) {
    if (!tool.OnPointerMove(context, 0, pixel(Midpoint(kChainEdges - 3))) || tool.PathEdges().size() != 100) {
      return bench.SkipWithError("the path did not cut back to 100 edges");
    }
    const auto start = std::chrono::steady_clock::now();
    const bool moved = tool.OnPointerMove(context, 0, pixel(Midpoint(kChainEdges - 2))).has_value();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!moved || tool.PathEdges().size() != 101 || !tool.Preview()) {
      return bench.SkipWithError("the move did not extend the path");
    }
    bench.SetIterationTime(elapsed);
    milliseconds.push_back(1e3 * elapsed);
  }
  bench.counters["p50_ms"] = Percentile(milliseconds, 0.50);
  bench.counters["p95_ms"] = Percentile(milliseconds, 0.95);
  bench.SetLabel(std::to_string(others) + " other faces");
}
BENCHMARK(BM_SweepTracingExtendsPath)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tools::bench
