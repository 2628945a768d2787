// A 1920 x 1080 snapshot of the million-triangle wavy grid with 4x multisampling on the headless device, timed from
// the uploaded scene to the PNG file written: shadow pass, view drawing, resolve, read-back, encoding and writing;
// and the same picture through the image export, which should be no slower. The staged run splits the snapshot into
// the shadow pass, the view's draw (resolve and read-back included), the encoding and the writing of the file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessRenderer.h"
#include "WavyGrid.h"
#include "app/QueuedSnapshot.h"
#include "app/SnapshotCapture.h"
#include "drawing/FrameSnapshot.h"
#include "drawing/scene/BuildRenderScene.h"
#include "foundation/files/AtomicFile.h"
#include "gfx/Pass.h"
#include "render/ImageFiles.h"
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
    const model::Model model = bench_fixtures::WavyGrid();
    auto built = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
    if (!built) Fail(built.error().message);
    scene_.emplace(std::move(*built));
    frame_ = GridFrame(*scene_);
  }
  ~GridSnapshot() {
    // To look at: the last picture kept in the folder this names.
    if (const char* folder = std::getenv("QUARVEL_BENCH_IMAGES"); folder && std::filesystem::exists(path_)) {
      std::filesystem::copy_file(path_, std::filesystem::path(folder) / "snapshot_wavy_grid.png",
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(path_);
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
  bench_fixtures::HeadlessRenderer renderer_{kSamples};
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

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The snapshot's stages one after the other, each waited for: the time of a stage that runs on the rasterising
// threads ends with the read-back that follows it, less the read-back of a cleared target.
void BM_SnapshotStagesWavyGrid(benchmark::State& state) {
  GridSnapshot grid;
  render::SnapshotTarget target;
  if (auto created = target.Create(kWidth, kHeight, kSamples); !created) Fail(created.error());
  const auto read_back = [&] {
    auto pixels = target.ReadPixels();
    if (!pixels) Fail(pixels.error());
    return std::move(*pixels);
  };
  std::map<std::string, std::vector<double>> stages;
  for (auto _ : state) {
    state.PauseTiming();
    grid.Upload();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    target.BeginClearedPass();
    gfx::EndPass();
    read_back();
    const double clear_read_ms = MillisecondsSince(start);

    start = std::chrono::steady_clock::now();
    grid.Renderer().RenderShadowMap(grid.Frame());
    const double shadow_submit_ms = MillisecondsSince(start);
    target.BeginClearedPass();
    gfx::EndPass();
    read_back();
    const double shadow_ms = MillisecondsSince(start) - clear_read_ms;

    start = std::chrono::steady_clock::now();
    target.BeginClearedPass();
    grid.Renderer().DrawView(grid.Frame());
    const double view_submit_ms = MillisecondsSince(start);
    gfx::EndPass();
    std::vector<uint8_t> pixels = read_back();
    const double view_ms = MillisecondsSince(start) - clear_read_ms;

    start = std::chrono::steady_clock::now();
    auto bytes = render::EncodePng({.width = kWidth, .height = kHeight, .pixels = std::move(pixels)});
    if (!bytes) Fail(bytes.error());
    const double encode_ms = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto written = files::ReplaceFileAtomically(grid.Path(), content); !written) Fail(written.error().Cause());
    const double write_ms = MillisecondsSince(start);

    stages["stage_clear_read_ms"].push_back(clear_read_ms);
    stages["stage_shadow_ms"].push_back(shadow_ms);
    stages["stage_shadow_submit_ms"].push_back(shadow_submit_ms);
    stages["stage_view_ms"].push_back(view_ms);
    stages["stage_view_submit_ms"].push_back(view_submit_ms);
    stages["stage_encode_ms"].push_back(encode_ms);
    stages["stage_write_ms"].push_back(write_ms);
  }
  for (auto& [name, values] : stages) {
    std::ranges::sort(values);
    state.counters[name] = values[values.size() / 2];
  }
  state.counters["triangles"] = grid.Triangles();
}
BENCHMARK(BM_SnapshotStagesWavyGrid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
