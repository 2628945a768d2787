// What nesting costs beside what it places: SKP files whose innermost definition holds one square face, placed
// through a deep fan-out (each of 12 to 18 levels placing the next twice, a few dozen placement records) or through
// three levels of many copies each, laid out on a grid, as components or as groups. Each file is opened, drawn and
// saved in this process stage by stage, as the program does from "Loaded model" to the first picture and on File >
// Save; the fan-outs should cost within twice the shallow file of as many placed copies, and their save should grow
// with their records, not their copies. "BM_OutsideOpenAndDraw" times the same files as whole `quarvel <file>
// --snapshot-viewport` runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessRenderer.h"
#include "SnapshotRuns.h"
#include "application/document/DocumentBuilding.h"
#include "drawing/FrameSnapshot.h"
#include "gfx/Pass.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"
#include "viewport/View.h"
#include "writer/PlacedFaceTree.h"

namespace {

constexpr int kWidth = 1280, kHeight = 800, kSamples = 4;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "nested placements benchmark: %s\n", what.c_str());
  std::abort();
}

const bench_fixtures::BenchFolder& BenchFolder() {
  static const bench_fixtures::BenchFolder folder("quarvel_nesting_bench");
  return folder;
}

// A fan-out of `levels` definitions below a root that places the first once: 2^(levels - 1) copies.
std::vector<uint32_t> FanOut(int levels) {
  std::vector<uint32_t> copies(static_cast<size_t>(levels), 2);
  copies[0] = 1;
  return copies;
}

// Three levels placing as many copies as the fan-out of `levels`.
std::vector<uint32_t> Shallow(int levels) {
  const int doublings = levels - 1;
  const auto power = [](int exponent) { return uint32_t{1} << exponent; };
  return {power(doublings / 3), power((doublings + 1) / 3), power((doublings + 2) / 3)};
}

struct TreeFile {
  std::filesystem::path path;
  double copies = 1;
  double records = 0;
};

TreeFile WriteTree(const std::vector<uint32_t>& copies, const std::string& stem, bool groups) {
  // Each definition holds its placements of the next once, however often it is placed itself.
  TreeFile file{.path = BenchFolder() / (stem + ".skp")};
  for (const uint32_t count : copies) {
    file.copies *= count;
    file.records += count;
  }
  bench_fixtures::WriteBytes(file.path, skpwriter::PlacedFaceTreeFile(skpwriter::GridLevels(copies), groups));
  return file;
}

// The file of range 0 levels: a fan-out when range 1 is 0, else the shallow file of as many copies; of groups when
// range 2 is 1, else of components.
TreeFile FileOf(const benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const bool shallow = state.range(1) == 1, groups = state.range(2) == 1;
  return WriteTree(shallow ? Shallow(levels) : FanOut(levels),
                   (shallow ? "shallow" : "fan") + std::to_string(levels) + (groups ? "g" : "c"), groups);
}

void CountFile(benchmark::State& state, const TreeFile& file) {
  state.counters["copies"] = file.copies;
  state.counters["records"] = file.records;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

drawing::FrameSnapshot FrameOf(const drawing::RenderScene& scene, const viewport::View& view) {
  drawing::FrameSnapshot frame;
  frame.camera = view.GetCamera();
  frame.size = {kWidth, kHeight};
  frame.framebuffer_size = {kWidth, kHeight};
  frame.model_serial = scene.model_serial;
  frame.model_revision = scene.model_revision;
  frame.environment = {.kind = static_cast<int32_t>(drawing::EnvironmentKind::kSky), .backdrop = {200, 210, 220}};
  return frame;
}

// From the file to the picture read back: the read (model and render scene), the view with its queries, the upload
// and the draw, each a counter in seconds; the iteration's time is their sum.
void BM_OpenAndDraw(benchmark::State& state) {
  const TreeFile file = FileOf(state);
  bench_fixtures::HeadlessRenderer renderer(kSamples);
  render::SnapshotTarget target;
  if (auto created = target.Create(kWidth, kHeight, kSamples); !created) Fail(created.error());
  double read = 0, view = 0, upload = 0, draw = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto loaded = application::LoadDocumentFile(file.path);
    if (!loaded) Fail(loaded.error());
    const double read_here = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    auto ready = application::BuildReadyDocument(std::move(*loaded), {{kWidth, kHeight}, {kWidth, kHeight}, 1.0f},
                                                 {0, 0, kWidth, kHeight});
    if (!ready) Fail(ready.error());
    const double view_here = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (auto uploaded = renderer->UploadScene(ready->scene); !uploaded) Fail(uploaded.error().message);
    const double upload_here = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    const drawing::FrameSnapshot frame = FrameOf(ready->scene, *ready->view);
    renderer->RenderShadowMap(frame);
    target.BeginClearedPass();
    renderer->DrawView(frame);
    gfx::EndPass();
    if (auto pixels = target.ReadPixels(); !pixels) Fail(pixels.error());
    const double draw_here = SecondsSince(start);
    state.SetIterationTime(read_here + view_here + upload_here + draw_here);
    read += read_here;
    view += view_here;
    upload += upload_here;
    draw += draw_here;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["read_s"] = read / iterations;
  state.counters["view_s"] = view / iterations;
  state.counters["upload_s"] = upload / iterations;
  state.counters["draw_s"] = draw / iterations;
  CountFile(state, file);
}

// File > Save of the opened file: the model encoded as a project and written.
void BM_Save(benchmark::State& state) {
  const TreeFile file = FileOf(state);
  auto loaded = application::LoadDocumentFile(file.path);
  if (!loaded) Fail(loaded.error());
  const std::filesystem::path project = BenchFolder() / "saved.qrvl";
  for (auto _ : state) {
    if (auto saved = model::project::SaveProjectFile(project, loaded->model, loaded->camera); !saved) {
      Fail(saved.error());
    }
  }
  state.counters["project_KiB"] = static_cast<double>(std::filesystem::file_size(project)) / 1024.0;
  CountFile(state, file);
}

// The program from its start to its exit with the picture on disk; "peak_rss_MiB" is the process's peak resident
// memory.
void BM_OutsideOpenAndDraw(benchmark::State& state) {
  const TreeFile file = FileOf(state);
  bench_fixtures::TimeSnapshotRuns(state, QUARVEL_EXECUTABLE, file.path, BenchFolder() / "shot.png",
                                   bench_fixtures::Refusals::kMustDraw);
  CountFile(state, file);
}

void Levels(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"levels", "shallow", "groups"});
  for (const int groups : {0, 1}) {
    for (const int levels : {12, 14, 16, 18}) {
      benchmark->Args({levels, 0, groups});
      benchmark->Args({levels, 1, groups});
    }
  }
}

BENCHMARK(BM_OpenAndDraw)->Apply(Levels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save)->Apply(Levels)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OutsideOpenAndDraw)->Apply(Levels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
