// Building the render scene of a million-triangle wavy grid, and rebuilding it after one vertex moved.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "WavyGrid.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace {

// Null `previous` and `changes` ask for a scene from nothing; the rebuild benchmark passes both,
// the scene it had and the changes committed since. A failed build ends the process, so no timing
// of one is reported.
drawing::RenderScene BuildOrAbort(const model::Model& model, const drawing::RenderScene* previous,
                                  const model::ModelChangeSet* changes) {
  auto scene = drawing::BuildRenderScene(model, previous, changes, nullptr);
  if (!scene) {
    std::fprintf(stderr, "render scene: %s\n", scene.error().message.c_str());
    std::abort();
  }
  return std::move(*scene);
}

void BM_BuildWavyGridScene(benchmark::State& state) {
  const model::Model model = bench_fixtures::WavyGrid();
  for (auto _ : state) {
    // The scene lives inside the loop body, so its destruction counts in the measured time along
    // with the build.
    drawing::RenderScene scene = BuildOrAbort(model, nullptr, nullptr);
    state.counters["triangles"] = static_cast<double>(scene.stats.triangle_count);
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_BuildWavyGridScene)->Unit(benchmark::kMillisecond)->Iterations(3);

// A geometry-only change: the scene builder rebuilds only the chunks the moved vertex reaches.
void BM_RebuildWavyGridAfterOneVertexMoved(benchmark::State& state) {
  model::Model model = bench_fixtures::WavyGrid();
  drawing::RenderScene scene = BuildOrAbort(model, nullptr, nullptr);
  const model::Entities root = model.GetRootEntities();
  const std::vector<model::Vertex> vertices = root.GetVertices();
  // One handle, taken before the loop, serves each iteration, so the same vertex is moved every
  // time.
  const model::Vertex moved = vertices[vertices.size() / 2];
  double direction = 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto operation = model.BeginOperation("move");
    const cgmath::Vector3<double> offset{0, 0, 0.01 * direction};
    // The sign flips each time, so the vertex goes up by 0.01 and then back down instead of
    // drifting away over the five iterations.
    direction = -direction;
    if (!operation || !root.MoveVertices(*operation, std::span(&moved, 1), std::span(&offset, 1))) std::abort();
    auto changes = operation->Commit();
    if (!changes) std::abort();
    state.ResumeTiming();
    // The old scene is read as `previous` and then replaced by the result, which keeps it one
    // commit behind the model when the next iteration's changes arrive.
    scene = BuildOrAbort(model, &scene, &*changes);
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_RebuildWavyGridAfterOneVertexMoved)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
