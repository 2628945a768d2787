// Saving and opening a project of a million triangles: the wavy grid, 707 x 707 squares of two triangles each,
// z = 0.05 sin 6x cos 6y over [-1, 1]^2, every triangle a face sharing its edges with its neighbours.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "WavyGrid.h"
#include "model/Model.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace model::bench {
namespace {

const Model& WavyGrid() {
  static const Model model = bench_fixtures::WavyGrid();
  return model;
}

std::filesystem::path ScratchProjectPath() {
  return std::filesystem::temp_directory_path() / ("quarvel-project-bench-" + std::to_string(::getpid()) + ".qrvl");
}

void BM_EncodeWavyGrid(benchmark::State& state) {
  const Model& model = WavyGrid();
  for (auto _ : state) {
    auto bytes = project::EncodeProject(model, std::nullopt);
    if (!bytes) state.SkipWithError(bytes.error().c_str());
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_EncodeWavyGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Encoding and the atomic replacement of the file, as a save runs them.
void BM_SaveWavyGrid(benchmark::State& state) {
  const Model& model = WavyGrid();
  const std::filesystem::path path = ScratchProjectPath();
  for (auto _ : state) {
    auto bytes = project::EncodeProject(model, std::nullopt);
    if (!bytes || !project::WriteProjectFile(path, *bytes)) state.SkipWithError("save failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveWavyGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading, verification, validation and building of the model, as opening a document runs them.
void BM_OpenWavyGrid(benchmark::State& state) {
  const std::filesystem::path path = ScratchProjectPath();
  auto bytes = project::EncodeProject(WavyGrid(), std::nullopt);
  if (!bytes || !project::WriteProjectFile(path, *bytes)) {
    state.SkipWithError("save failed");
    return;
  }
  for (auto _ : state) {
    auto opened = project::ReadProjectFile(path);
    if (!opened) state.SkipWithError(opened.error().c_str());
    benchmark::DoNotOptimize(opened);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenWavyGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace model::bench
