// Importing the million-triangle wavy grid from an OBJ file with the format's default options: Assimp's read with its
// vertex join, the conversion and the face building in one operation. The import runs Assimp in its worker process;
// the second benchmark sets it against the same read and conversion in the benchmark's own process, alternating
// the two in one sitting, to show what the worker costs (its start and the copy of the scene); the third times the
// conversion of the worker's reply alone.
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <chrono>
#include <filesystem>
#include <span>
#include <vector>

#include "StageTable.h"
#include "WavyGridObj.h"
#include "detail/ImportReply.h"
#include "detail/ImportWorkerProcess.h"
#include "detail/MeshSceneRead.h"
#include "interchange/AssimpSceneConversion.h"
#include "interchange/MeshImport.h"
#include "model/ComponentDefinition.h"
#include "model/Face.h"
#include "model/Model.h"

namespace {

namespace fs = std::filesystem;

size_t CountFaces(const model::Model& model) {
  size_t faces = 0;
  for (const model::ComponentDefinition& definition : model.GetDefinitions()) {
    faces += definition.GetEntities().GetFaces().size();
  }
  return faces;
}

void BM_ImportGridObj(benchmark::State& state) {
  const fs::path path = bench_fixtures::WriteWavyGridObj("mesh_import_bench");
  const interchange::MeshImportOptions options =
      interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path));
  size_t faces = 0;
  for (auto _ : state) {
    auto imported = interchange::ImportWithAssimp(path, options, "grid");
    if (!imported) state.SkipWithError(imported.error().message.c_str());
    faces = imported ? CountFaces(imported->model) : 0;
    benchmark::DoNotOptimize(imported);
  }
  state.counters["faces"] = static_cast<double>(faces);
  fs::remove(path);
}
BENCHMARK(BM_ImportGridObj)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The import as it ran before the worker: Assimp in this process, its scene converted directly.
size_t ImportInProcess(const fs::path& path, const interchange::MeshImportOptions& options) {
  Assimp::Importer importer;
  const auto scene = interchange::detail::ReadMeshScene(importer, path.string(), "obj");
  if (!scene) return 0;
  // OBJ's default: metres, the file's +Y up.
  const cgmath::Affine3<double> y_up({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {});
  auto converted = interchange::ConvertAssimpScene(**scene, y_up, options, true, "grid");
  return converted ? CountFaces(converted->model) : 0;
}

size_t ImportThroughWorker(const fs::path& path, const interchange::MeshImportOptions& options) {
  auto imported = interchange::ImportWithAssimp(path, options, "grid");
  return imported ? CountFaces(imported->model) : 0;
}

void BM_WorkerAgainstInProcess(benchmark::State& state) {
  const fs::path path = bench_fixtures::WriteWavyGridObj("mesh_import_bench");
  const interchange::MeshImportOptions options =
      interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path));
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> worker{};
  std::chrono::duration<double> in_process{};
  // One untimed import each first: the first import of a process finds its heap cold, and would otherwise always fall
  // on the side that opens the first round.
  if (ImportThroughWorker(path, options) == 0 || ImportInProcess(path, options) == 0) {
    state.SkipWithError("the grid did not import");
  }
  int round = 0;
  for (auto _ : state) {
    // The order alternates, so that neither side always runs on a warmer machine.
    for (int side = 0; side < 2; ++side) {
      const bool through_worker = (side + round) % 2 == 0;
      const auto start = Clock::now();
      const size_t faces = through_worker ? ImportThroughWorker(path, options) : ImportInProcess(path, options);
      (through_worker ? worker : in_process) += Clock::now() - start;
      if (faces == 0) state.SkipWithError("the grid did not import");
    }
    ++round;
  }
  state.counters["worker_s"] = worker.count() / round;
  state.counters["in_process_s"] = in_process.count() / round;
  state.counters["ratio"] = worker.count() / in_process.count();
  fs::remove(path);
}
BENCHMARK(BM_WorkerAgainstInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The conversion alone: the worker's reply of the grid, read once, turned into the imported model each round, with
// the builder's marked stages (the first runs from the conversion's start); what the import adds to the worker's
// read and reply.
void BM_ConvertGridReply(benchmark::State& state) {
  const fs::path path = bench_fixtures::WriteWavyGridObj("mesh_import_bench");
  const interchange::MeshImportOptions options =
      interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path));
  auto reply = interchange::detail::RunImportWorker(path, "obj", {});
  fs::remove(path);
  if (!reply || reply->scene == nullptr) {
    state.SkipWithError("the worker did not read the grid");
    return;
  }
  // OBJ's default: metres, the file's +Y up.
  const cgmath::Affine3<double> y_up({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {});
  size_t faces = 0;
  for (auto _ : state) {
    bench_fixtures::StageTable stages;
    auto converted = interchange::ConvertAssimpScene(reply->scene->Get(), y_up, options, true, "grid");
    stages.Print("the grid's conversion");
    if (!converted) state.SkipWithError(converted.error().message.c_str());
    faces = converted ? CountFaces(converted->model) : 0;
    state.PauseTiming();
    converted = std::unexpected(interchange::ImportError{});
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_ConvertGridReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The read of a worker's reply alone: the grid read in this process and written as the worker writes it, then read
// back into a scene each round, as the program does once the worker says its reply is whole.
void BM_ReadGridReply(benchmark::State& state) {
  const fs::path path = bench_fixtures::WriteWavyGridObj("mesh_import_bench");
  std::vector<uint8_t> bytes;
  {
    Assimp::Importer importer;
    const auto scene = interchange::detail::ReadMeshScene(importer, path.string(), "obj");
    fs::remove(path);
    if (!scene) {
      state.SkipWithError("the grid did not read");
      return;
    }
    interchange::detail::WriteSceneReply(**scene, {}, [&bytes](std::span<const uint8_t> piece) {
      bytes.insert(bytes.end(), piece.begin(), piece.end());
    });
  }
  for (auto _ : state) {
    auto reply = interchange::detail::ReadImportReply(bytes);
    if (!reply) state.SkipWithError(reply.error().why.c_str());
    state.PauseTiming();
    reply = std::unexpected(interchange::detail::ReplyFault{});
    state.ResumeTiming();
  }
  state.counters["reply_mib"] = static_cast<double>(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_ReadGridReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
