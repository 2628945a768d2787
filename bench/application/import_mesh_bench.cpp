// An import as the user starts it: the million-triangle wavy grid from an OBJ file with the format's default options,
// read, converted, wrapped into one component, captured and its render meshes prepared, up to the pending import the
// click then places. The mesh importer's own benchmark times the read and conversion alone.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "WavyGridObj.h"
#include "application/ImportMeshFile.h"
#include "interchange/MeshImport.h"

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

}  // namespace
