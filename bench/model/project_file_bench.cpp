// Saving and opening a project of a million triangles: the wavy grid, 707 x 707 squares of two triangles each,
// z = 0.05 sin 6x cos 6y over [-1, 1]^2, every triangle a face sharing its edges with its neighbours.
//
// With QUARVEL_BENCH_PROJECT naming a file, the save keeps its file there and the open reads that file without
// building the grid first, so that each runs in a fresh process of its own, as a user's save and open do:
//   QUARVEL_BENCH_PROJECT=/tmp/grid.qrvl project_file_bench --benchmark_filter=BM_SaveWavyGrid
//   QUARVEL_BENCH_PROJECT=/tmp/grid.qrvl project_file_bench --benchmark_filter=BM_OpenWavyGrid
// Both print the stages of their last iteration.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ProcessStatus.h"
#include "StageTable.h"
#include "WavyGrid.h"
#include "core/validation/detail/ValidateModel.h"
#include "model/Model.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace model::bench {
namespace {

const Model& WavyGrid() {
  static const Model model = bench_fixtures::WavyGrid();
  return model;
}

std::optional<std::filesystem::path> KeptProjectPath() {
  const char* path = std::getenv("QUARVEL_BENCH_PROJECT");
  if (path == nullptr || *path == '\0') return std::nullopt;
  return std::filesystem::path(path);
}

std::filesystem::path ScratchProjectPath() {
  return KeptProjectPath().value_or(std::filesystem::temp_directory_path() /
                                    ("quarvel-project-bench-" + std::to_string(::getpid()) + ".qrvl"));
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

// Encoding, and the atomic replacement of the file while it is checked, as a save runs them.
void BM_SaveWavyGrid(benchmark::State& state) {
  const Model& model = WavyGrid();
  const std::filesystem::path path = ScratchProjectPath();
  const double resident_before = StatusMiB("VmRSS:");
  std::optional<bench_fixtures::StageTable> table;
  for (auto _ : state) {
    table.emplace();
    if (!project::SaveProjectFile(path, model, std::nullopt)) state.SkipWithError("save failed");
  }
  table->Print("the save");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  // What the save adds to the resident memory of a process that holds the model.
  state.counters["peak_rss_growth_MB"] = StatusMiB("VmHWM:") - resident_before;
  if (!KeptProjectPath()) std::filesystem::remove(path);
}
BENCHMARK(BM_SaveWavyGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading, verification, validation and building of the model, as opening a document runs them.
void BM_OpenWavyGrid(benchmark::State& state) {
  const std::filesystem::path path = ScratchProjectPath();
  if (!KeptProjectPath() || !std::filesystem::exists(path)) {
    auto bytes = project::EncodeProject(WavyGrid(), std::nullopt);
    if (!bytes || !project::WriteProjectFile(path, *bytes)) {
      state.SkipWithError("save failed");
      return;
    }
  }
  std::optional<bench_fixtures::StageTable> table;
  for (auto _ : state) {
    table.emplace();
    auto opened = project::ReadProjectFile(path);
    if (!opened) state.SkipWithError(opened.error().c_str());
    benchmark::DoNotOptimize(opened);
    // Closing the document is not part of opening it.
    state.PauseTiming();
    table->Stop();
    opened = std::unexpected(std::string());
    state.ResumeTiming();
  }
  table->Print("the open");
  state.counters["peak_rss_MB"] = StatusMiB("VmHWM:");
  if (!KeptProjectPath()) std::filesystem::remove(path);
}
BENCHMARK(BM_OpenWavyGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The open's validation of the built model, once in full and once leaving out the geometry references and
// positions the file's own checks cover, on the model the open built.
void BM_ValidateOpenedGrid(benchmark::State& state) {
  const bool geometry_checked = state.range(0) != 0;
  const std::filesystem::path path = ScratchProjectPath();
  if (!KeptProjectPath() || !std::filesystem::exists(path)) {
    auto bytes = project::EncodeProject(WavyGrid(), std::nullopt);
    if (!bytes || !project::WriteProjectFile(path, *bytes)) {
      state.SkipWithError("save failed");
      return;
    }
  }
  auto opened = project::ReadProjectFile(path);
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto owners = detail::ValidateModelWithOwners(*opened->model.GetState(), 1, geometry_checked);
    if (!owners) state.SkipWithError(owners.error().message.c_str());
    benchmark::DoNotOptimize(owners);
  }
  if (!KeptProjectPath()) std::filesystem::remove(path);
}
BENCHMARK(BM_ValidateOpenedGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace model::bench
