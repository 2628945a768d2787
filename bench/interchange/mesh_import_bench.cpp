// Importing the million-triangle wavy grid from an OBJ file with the format's default options: Assimp's read with its
// vertex join, the conversion and the face building in one operation. The file is written once, as the peers' grid
// script writes it (707 x 707 quads, z = 0.05 sin 6x cos 6y over [-1, 1]^2, "v" and "f" lines only).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "interchange/MeshImport.h"
#include "model/Face.h"
#include "model/Model.h"

namespace {

namespace fs = std::filesystem;

fs::path WriteGridObj() {
  const fs::path path = fs::temp_directory_path() / ("mesh_import_bench_" + std::to_string(getpid()) + ".obj");
  std::FILE* file = std::fopen(path.c_str(), "w");
  constexpr int n = 707;
  constexpr int m = n + 1;
  std::fprintf(file, "# wavy grid %dx%d quads, %d triangles\no grid\n", n, n, 2 * n * n);
  for (int j = 0; j < m; ++j) {
    const double y = -1.0 + 2.0 * j / n;
    for (int i = 0; i < m; ++i) {
      const double x = -1.0 + 2.0 * i / n;
      std::fprintf(file, "v %.6f %.6f %.6f\n", x, y, 0.05 * std::sin(6.0 * x) * std::cos(6.0 * y));
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int a = j * m + i + 1;  // OBJ indices are 1-based
      std::fprintf(file, "f %d %d %d\nf %d %d %d\n", a, a + 1, a + m + 1, a, a + m + 1, a + m);
    }
  }
  std::fclose(file);
  return path;
}

void BM_ImportGridObj(benchmark::State& state) {
  const fs::path path = WriteGridObj();
  const interchange::MeshImportOptions options =
      interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path));
  size_t faces = 0;
  for (auto _ : state) {
    auto imported = interchange::ImportWithAssimp(path, options, "grid");
    if (!imported) state.SkipWithError(imported.error().message.c_str());
    faces = imported ? imported->model.GetDefinitions().at(0).GetEntities().GetFaces().size() : 0;
    benchmark::DoNotOptimize(imported);
  }
  state.counters["faces"] = static_cast<double>(faces);
  fs::remove(path);
}
BENCHMARK(BM_ImportGridObj)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
