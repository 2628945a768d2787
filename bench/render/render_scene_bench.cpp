// Building the render scene of a million-triangle wavy grid, and rebuilding it after one vertex moved.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "drawing/scene/BuildRenderScene.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"

namespace {

constexpr int kCells = 707;

// z = 0.05 sin 6x cos 6y over [-1, 1]^2, every cell split along its diagonal into two triangular faces; the
// diagonals are soft and smooth, the grid lines ordinary edges.
model::Model WavyGrid() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const int n = kCells + 1;
  const double step = 2.0 / kCells;
  std::vector<model::Vertex> vertices;
  vertices.reserve(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double px = -1 + x * step;
      const double py = -1 + y * step;
      vertices.push_back(builder.AddVertex(root, {px, py, 0.05 * std::sin(6 * px) * std::cos(6 * py)}));
    }
  }
  const auto vertex = [&](int x, int y) { return vertices[static_cast<size_t>(y * n + x)]; };
  std::vector<model::Edge> horizontal;  // (x, y) to (x + 1, y)
  std::vector<model::Edge> vertical;    // (x, y) to (x, y + 1)
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < kCells; ++x) {
      horizontal.push_back(builder.AddEdge(root, vertex(x, y), vertex(x + 1, y), std::nullopt, false, false, false));
    }
  }
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < n; ++x) {
      vertical.push_back(builder.AddEdge(root, vertex(x, y), vertex(x, y + 1), std::nullopt, false, false, false));
    }
  }
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < kCells; ++x) {
      const model::Edge diagonal =
          builder.AddEdge(root, vertex(x, y), vertex(x + 1, y + 1), std::nullopt, true, true, false);
      const model::Edge bottom = horizontal[static_cast<size_t>(y * kCells + x)];
      const model::Edge top = horizontal[static_cast<size_t>((y + 1) * kCells + x)];
      const model::Edge left = vertical[static_cast<size_t>(y * n + x)];
      const model::Edge right = vertical[static_cast<size_t>(y * n + x + 1)];
      const model::EdgeUse lower[] = {builder.AddEdgeUse(root, bottom, false), builder.AddEdgeUse(root, right, false),
                                      builder.AddEdgeUse(root, diagonal, true)};
      const model::EdgeUse upper[] = {builder.AddEdgeUse(root, diagonal, false), builder.AddEdgeUse(root, top, true),
                                      builder.AddEdgeUse(root, left, true)};
      for (const auto& uses : {std::span<const model::EdgeUse>(lower), std::span<const model::EdgeUse>(upper)}) {
        const model::Loop loop = builder.AddLoop(root, uses);
        builder.AddFace(root, std::span(&loop, 1), std::nullopt, false, std::nullopt);
      }
    }
  }
  auto model = builder.Build();
  if (!model) {
    std::fprintf(stderr, "wavy grid: %s\n", model.error().message.c_str());
    std::abort();
  }
  return std::move(*model);
}

drawing::RenderScene BuildOrAbort(const model::Model& model, const drawing::RenderScene* previous,
                                  const model::ModelChangeSet* changes) {
  auto scene = scene::BuildRenderScene(model, previous, changes, nullptr);
  if (!scene) {
    std::fprintf(stderr, "render scene: %s\n", scene.error().message.c_str());
    std::abort();
  }
  return std::move(*scene);
}

void BM_BuildWavyGridScene(benchmark::State& state) {
  const model::Model model = WavyGrid();
  for (auto _ : state) {
    drawing::RenderScene scene = BuildOrAbort(model, nullptr, nullptr);
    state.counters["triangles"] = static_cast<double>(scene.stats.triangle_count);
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_BuildWavyGridScene)->Unit(benchmark::kMillisecond)->Iterations(3);

// A geometry-only change: the scene builder rebuilds only the chunks the moved vertex reaches.
void BM_RebuildWavyGridAfterOneVertexMoved(benchmark::State& state) {
  model::Model model = WavyGrid();
  drawing::RenderScene scene = BuildOrAbort(model, nullptr, nullptr);
  const model::Entities root = model.GetRootEntities();
  const std::vector<model::Vertex> vertices = root.GetVertices();
  const model::Vertex moved = vertices[vertices.size() / 2];
  double direction = 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto operation = model.BeginOperation("move");
    const cgmath::Vector3<double> offset{0, 0, 0.01 * direction};
    direction = -direction;
    if (!operation || !root.MoveVertices(*operation, std::span(&moved, 1), std::span(&offset, 1))) std::abort();
    auto changes = operation->Commit();
    if (!changes) std::abort();
    state.ResumeTiming();
    scene = BuildOrAbort(model, &scene, &*changes);
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_RebuildWavyGridAfterOneVertexMoved)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
