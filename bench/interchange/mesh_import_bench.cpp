// Importing the million-triangle wavy grid from an OBJ file with the format's default options: Assimp's read with its
// vertex join, the conversion and the face building in one operation.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "WavyGridObj.h"
#include "interchange/MeshImport.h"
#include "model/ComponentDefinition.h"
#include "model/Face.h"
#include "model/Model.h"

namespace {

namespace fs = std::filesystem;

void BM_ImportGridObj(benchmark::State& state) {
  const fs::path path = bench_fixtures::WriteWavyGridObj("mesh_import_bench");
  const interchange::MeshImportOptions options =
      interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path));
  size_t faces = 0;
  for (auto _ : state) {
    auto imported = interchange::ImportWithAssimp(path, options, "grid");
    if (!imported) state.SkipWithError(imported.error().message.c_str());
    faces = 0;
    if (imported) {
      for (const model::ComponentDefinition& definition : imported->model.GetDefinitions()) {
        faces += definition.GetEntities().GetFaces().size();
      }
    }
    benchmark::DoNotOptimize(imported);
  }
  state.counters["faces"] = static_cast<double>(faces);
  fs::remove(path);
}
BENCHMARK(BM_ImportGridObj)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
