// A 1920 x 1080 snapshot of the million-triangle wavy grid with 4x multisampling on the headless device, timed from
// the uploaded scene to the PNG file written: shadow pass, view drawing, resolve, read-back, encoding and writing;
// and the same picture through the image export, which should be no slower.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "WavyGrid.h"
#include "app/QueuedSnapshot.h"
#include "app/SnapshotCapture.h"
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

// The headless device, the renderer and the uploaded grid, shared by both ways of writing the picture.
class GridSnapshot {
 public:
  GridSnapshot() {
    auto context = gfx::HeadlessContext::Create();
    if (!context) Fail(context.error());
    context_.emplace(std::move(*context));
    if (auto setup = gfx::Setup({}); !setup) Fail(setup.error());
    renderer_.emplace();
    if (auto initialized = renderer_->Initialize(kSamples); !initialized) Fail(initialized.error().message);
    const model::Model model = bench_fixtures::WavyGrid();
    auto built = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
    if (!built) Fail(built.error().message);
    scene_.emplace(std::move(*built));
    frame_ = GridFrame(*scene_);
  }
  ~GridSnapshot() {
    std::filesystem::remove(path_);
    renderer_.reset();
    gfx::Shutdown();
  }

  // Each upload keeps the meshes on the GPU but forgets the shadow map, so every snapshot renders it anew.
  void Upload() {
    if (auto uploaded = renderer_->UploadScene(*scene_); !uploaded) Fail(uploaded.error().message);
  }

  render::Renderer& Renderer() { return *renderer_; }
  const drawing::FrameSnapshot& Frame() const { return frame_; }
  const std::filesystem::path& Path() const { return path_; }
  double Triangles() const { return static_cast<double>(scene_->stats.triangle_count); }

 private:
  std::optional<gfx::HeadlessContext> context_;
  std::optional<render::Renderer> renderer_;
  std::optional<drawing::RenderScene> scene_;
  drawing::FrameSnapshot frame_;
  std::filesystem::path path_ = std::filesystem::temp_directory_path() / "quarvel-snapshot-bench.png";
};

void BM_SnapshotWavyGrid(benchmark::State& state) {
  GridSnapshot grid;
  for (auto _ : state) {
    state.PauseTiming();
    grid.Upload();
    state.ResumeTiming();
    render::SnapshotTarget target;
    if (auto created = target.Create(kWidth, kHeight, kSamples); !created) Fail(created.error());
    grid.Renderer().RenderShadowMap(grid.Frame());
    target.BeginClearedPass();
    grid.Renderer().DrawView(grid.Frame());
    gfx::EndPass();
    if (auto written = render::WriteSnapshotPng(target, grid.Path(), false); !written) Fail(written.error());
  }
  state.counters["triangles"] = grid.Triangles();
}
BENCHMARK(BM_SnapshotWavyGrid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same picture as File > Export Image makes it: the export frame fitted to 1920 x 1080, then the PNG.
void BM_ExportImageWavyGrid(benchmark::State& state) {
  GridSnapshot grid;
  const application::ExportImageAction settings{.width = kWidth, .height = kHeight};
  const app::QueuedSnapshot snapshot{.path = grid.Path(), .image = settings};
  for (auto _ : state) {
    state.PauseTiming();
    grid.Upload();
    state.ResumeTiming();
    render::SnapshotTarget target;
    if (auto rendered = app::RenderSnapshot(grid.Renderer(), target, grid.Frame(), settings, {}); !rendered) {
      Fail(rendered.error());
    }
    if (auto written = app::WriteSnapshot(target, snapshot); !written) Fail(written.error());
  }
  state.counters["triangles"] = grid.Triangles();
}
BENCHMARK(BM_ExportImageWavyGrid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
