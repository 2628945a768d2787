// Exporting the million-triangle wavy grid as GLB: the document built in memory, and written to a file as File >
// Export glTF writes it. The file's size is reported beside the time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "WavyGrid.h"
#include "interchange/GltfExport.h"

namespace {

const model::Model& Grid() {
  static const model::Model grid = bench_fixtures::WavyGrid();
  return grid;
}

void BM_BuildGlbOfWavyGrid(benchmark::State& state) {
  const model::Model& grid = Grid();
  size_t bytes = 0;
  for (auto _ : state) {
    const auto glb = interchange::BuildGltfDocument(grid, false);
    if (!glb) state.SkipWithError(glb.error().c_str());
    bytes = glb ? glb->size() : 0;
    benchmark::DoNotOptimize(glb);
  }
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_BuildGlbOfWavyGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteGlbOfWavyGrid(benchmark::State& state) {
  const model::Model& grid = Grid();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("gltf_export_bench_" + std::to_string(getpid()) + ".glb");
  for (auto _ : state) {
    const auto written = interchange::WriteGltfExport(grid, path);
    if (!written) state.SkipWithError(written.error().c_str());
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteGlbOfWavyGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
