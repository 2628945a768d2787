// Readying a million-triangle wavy grid's render meshes on the device ahead of its scene, as a placed import's are
// while the Paste tool holds them: the records made on the pool and the buffers handed to the driver.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "WavyGrid.h"
#include "detail/RendererState.h"
#include "drawing/scene/BuildRenderScene.h"
#include "gfx/Device.h"
#include "gfx/HeadlessContext.h"
#include "render/Renderer.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "preload bench: %s\n", what.c_str());
  std::abort();
}

void BM_PreloadWavyGridMeshes(benchmark::State& state) {
  auto context = gfx::HeadlessContext::Create();
  if (!context) Fail(context.error());
  if (auto setup = gfx::Setup({}); !setup) Fail(setup.error());
  std::optional<render::Renderer> renderer(std::in_place);
  if (auto initialized = renderer->Initialize(4); !initialized) Fail(initialized.error().message);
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
  renderer.reset();
  gfx::Shutdown();
}
BENCHMARK(BM_PreloadWavyGridMeshes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
