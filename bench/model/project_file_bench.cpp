// Saving and opening a project of a million triangles: the wavy grid, 707 x 707 squares of two triangles each,
// z = 0.05 sin 6x cos 6y over [-1, 1]^2, every triangle a face sharing its edges with its neighbours.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace model::bench {
namespace {

constexpr int kSquares = 707;

Model BuildWavyGrid(int n) {
  const int m = n + 1;
  const auto squares = static_cast<uint64_t>(n) * static_cast<uint64_t>(n);
  ModelBuilder builder(4, 0, 0, 0,
                       ContextCapacity{.vertices = static_cast<uint64_t>(m) * m,
                                       .edges = 2 * static_cast<uint64_t>(n) * m + squares,
                                       .edge_uses = 6 * squares,
                                       .loops = 2 * squares,
                                       .faces = 2 * squares});
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  for (int j = 0; j < m; ++j) {
    const double y = -1.0 + 2.0 * j / n;
    for (int i = 0; i < m; ++i) {
      const double x = -1.0 + 2.0 * i / n;
      vertices.push_back(builder.AddVertex(root, {x, y, 0.05 * std::sin(6.0 * x) * std::cos(6.0 * y)}));
    }
  }
  const auto vertex = [&](int i, int j) { return vertices[static_cast<size_t>(j * m + i)]; };
  const auto edge = [&](Vertex a, Vertex b) { return builder.AddEdge(root, a, b, std::nullopt, false, false, false); };
  std::vector<Edge> along_x;  // from (i, j) to (i + 1, j), at j * n + i
  std::vector<Edge> along_y;  // from (i, j) to (i, j + 1), at j * m + i
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < n; ++i) along_x.push_back(edge(vertex(i, j), vertex(i + 1, j)));
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < m; ++i) along_y.push_back(edge(vertex(i, j), vertex(i, j + 1)));
  }
  const auto face = [&](std::initializer_list<std::pair<Edge, bool>> uses) {
    std::vector<EdgeUse> made;
    for (const auto& [e, reversed] : uses) made.push_back(builder.AddEdgeUse(root, e, reversed));
    const Loop loop = builder.AddLoop(root, made);
    builder.AddFace(root, std::span(&loop, 1), std::nullopt, false, std::nullopt);
  };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const Edge diagonal = edge(vertex(i, j), vertex(i + 1, j + 1));
      const Edge bottom = along_x[static_cast<size_t>(j * n + i)];
      const Edge top = along_x[static_cast<size_t>((j + 1) * n + i)];
      const Edge left = along_y[static_cast<size_t>(j * m + i)];
      const Edge right = along_y[static_cast<size_t>(j * m + i + 1)];
      face({{bottom, false}, {right, false}, {diagonal, true}});
      face({{diagonal, false}, {top, true}, {left, true}});
    }
  }
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

const Model& WavyGrid() {
  static const Model model = BuildWavyGrid(kSquares);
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
