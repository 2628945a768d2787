// A 1920 x 1080 snapshot of the million-triangle wavy grid with 4x multisampling on the headless device, timed from
// the uploaded scene to the PNG file written: shadow pass, view drawing, resolve, read-back, encoding and writing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "WavyGrid.h"
#include "drawing/FrameSnapshot.h"
#include "drawing/scene/BuildRenderScene.h"
#include "gfx/Device.h"
#include "gfx/HeadlessContext.h"
#include "gfx/Pass.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSamples = 4;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "snapshot benchmark: %s\n", what.c_str());
  std::abort();
}

drawing::FrameSnapshot GridFrame(const drawing::RenderScene& scene) {
  drawing::FrameSnapshot frame;
  frame.camera = camera::Camera::MakeCamera({1.8, -2.4, 1.6}, {0, 0, 0}, {0, 0, 1}, true, 35.0);
  frame.size = {kWidth, kHeight};
  frame.framebuffer_size = {kWidth, kHeight};
  frame.model_serial = scene.model_serial;
  frame.model_revision = scene.model_revision;
  frame.environment = {.kind = static_cast<int32_t>(drawing::EnvironmentKind::kSky), .backdrop = {200, 210, 220}};
  frame.sun = true;
  frame.sun_direction = {0.4, -0.5, 0.77};
  return frame;
}

void BM_SnapshotWavyGrid(benchmark::State& state) {
  auto context = gfx::HeadlessContext::Create();
  if (!context) Fail(context.error());
  if (auto setup = gfx::Setup({}); !setup) Fail(setup.error());
  std::optional<render::Renderer> renderer(std::in_place);
  if (auto initialized = renderer->Initialize(kSamples); !initialized) Fail(initialized.error().message);

  const model::Model model = bench_fixtures::WavyGrid();
  auto built = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
  if (!built) Fail(built.error().message);
  const drawing::RenderScene scene = std::move(*built);
  const drawing::FrameSnapshot frame = GridFrame(scene);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quarvel-snapshot-bench.png";

  for (auto _ : state) {
    // Each upload keeps the meshes on the GPU but forgets the shadow map, so every snapshot renders it anew.
    state.PauseTiming();
    if (auto uploaded = renderer->UploadScene(scene); !uploaded) Fail(uploaded.error().message);
    state.ResumeTiming();

    render::SnapshotTarget target;
    if (auto created = target.Create(kWidth, kHeight, kSamples); !created) Fail(created.error());
    renderer->RenderShadowMap(frame);
    target.BeginClearedPass();
    renderer->DrawView(frame);
    gfx::EndPass();
    if (auto written = render::WriteSnapshotPng(target, path, false); !written) Fail(written.error());
  }
  state.counters["triangles"] = static_cast<double>(scene.stats.triangle_count);
  std::filesystem::remove(path);
  renderer.reset();
  gfx::Shutdown();
}
BENCHMARK(BM_SnapshotWavyGrid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
