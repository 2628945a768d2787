// An import as the user starts it: the million-triangle wavy grid from an OBJ file with the format's default options,
// read, converted, wrapped into one component, captured and its render meshes prepared, up to the pending import the
// click then places. The mesh importer's own benchmark times the read and conversion alone; the capture and the
// render mesh preparation of the converted grid are timed here each on its own, so the whole splits into its steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <vector>

#include "WavyGridObj.h"
#include "application/ImportMeshFile.h"
#include "interchange/MeshImport.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"

namespace {

void BM_ImportGridObjToPendingImport(benchmark::State& state) {
  const std::filesystem::path path = bench_fixtures::WriteWavyGridObj("import_mesh_bench");
  const application::ImportOptions options =
      application::DefaultImportOptions(*interchange::FindMeshImportFormat(path));
  size_t prepared = 0;
  for (auto _ : state) {
    auto pending = application::ImportMeshFile(path, {}, options);
    if (!pending) state.SkipWithError(pending.error().c_str());
    prepared = pending ? pending->prepared_meshes.size() : 0;
    benchmark::DoNotOptimize(pending);
  }
  state.counters["prepared_contexts"] = static_cast<double>(prepared);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportGridObjToPendingImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The grid as the mesh importer converts it, read once for the step benchmarks.
const openskp::ImportedModel& ConvertedGrid() {
  static const openskp::ImportedModel converted = [] {
    const std::filesystem::path path = bench_fixtures::WriteWavyGridObj("import_mesh_bench_steps");
    auto imported = interchange::ImportWithAssimp(
        path, interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path)), "grid");
    std::filesystem::remove(path);
    if (!imported) std::abort();
    return std::move(*imported);
  }();
  return converted;
}

void BM_CaptureImportedGrid(benchmark::State& state) {
  const model::Entities root = ConvertedGrid().model.GetRootEntities();
  const std::vector<model::DrawingElement> placed = root.GetElements();
  for (auto _ : state) {
    auto snapshot = model::EntitySnapshot::Capture(root, placed);
    if (!snapshot) state.SkipWithError(snapshot.error().message.c_str());
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_CaptureImportedGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PrepareImportedGridMeshes(benchmark::State& state) {
  const model::Model& model = ConvertedGrid().model;
  size_t prepared = 0;
  for (auto _ : state) {
    drawing::PreparedMeshes meshes = application::PrepareImportedMeshes(model.GetDefinitions());
    prepared = meshes.size();
    benchmark::DoNotOptimize(meshes);
  }
  state.counters["prepared_contexts"] = static_cast<double>(prepared);
}
BENCHMARK(BM_PrepareImportedGridMeshes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One face of n corners on a circle: at the importer's corner bound it imports with its render mesh prepared; past it
// the import is refused before any face is built.
void BM_ImportOneFaceOfManyCorners(benchmark::State& state) {
  const auto corners = static_cast<int>(state.range(0));
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "import_mesh_bench_face.obj";
  if (std::FILE* file = std::fopen(path.c_str(), "w")) {
    for (int i = 0; i < corners; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / corners;
      std::fprintf(file, "v %.9f %.9f 0\n", std::cos(angle), std::sin(angle));
    }
    std::fputs("f", file);
    for (int i = 1; i <= corners; ++i) std::fprintf(file, " %d", i);
    std::fputs("\n", file);
    std::fclose(file);
  }
  const application::ImportOptions options =
      application::DefaultImportOptions(*interchange::FindMeshImportFormat(path));
  bool imported = false;
  for (auto _ : state) {
    auto pending = application::ImportMeshFile(path, {}, options);
    imported = pending.has_value();
    benchmark::DoNotOptimize(pending);
  }
  state.counters["imported"] = imported ? 1.0 : 0.0;
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportOneFaceOfManyCorners)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
