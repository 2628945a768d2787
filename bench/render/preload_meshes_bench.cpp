// Readying a million-triangle wavy grid's render meshes on the device ahead of its scene, as a placed import's are
// while the Paste tool holds them: the records made on the pool and the buffers handed to the driver.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "HeadlessRenderer.h"
#include "WavyGrid.h"
#include "detail/RendererState.h"
#include "drawing/scene/BuildRenderScene.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "preload bench: %s\n", what.c_str());
  std::abort();
}

void BM_PreloadWavyGridMeshes(benchmark::State& state) {
  bench_fixtures::HeadlessRenderer renderer(4);
  const model::Model model = bench_fixtures::WavyGrid();
  auto scene = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
  if (!scene) Fail(scene.error().message);
  for (auto _ : state) {
    renderer->PreloadMeshes(scene->meshes);
    state.PauseTiming();
    if (renderer->State().preloaded_meshes.size() != scene->meshes.size()) Fail("not every mesh was readied");
    renderer->PreloadMeshes({});
    state.ResumeTiming();
  }
  state.counters["meshes"] = static_cast<double>(scene->meshes.size());
  state.counters["triangles"] = static_cast<double>(scene->stats.triangle_count);
}
BENCHMARK(BM_PreloadWavyGridMeshes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
