// Opening a large SKP file as users do, in the zip format and in the older single-file format, each against the same
// model saved as a project: each iteration is a fresh `quarvel <file> --snapshot-viewport <png>` process, from its
// start to its exit with the drawn document on disk. The time is the process's wall time; "peak_rss_MiB" is its peak
// resident memory (VmHWM, as wait4 reports it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SnapshotRuns.h"
#include "application/document/DocumentBuilding.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "writer/Hostile.h"
#include "writer/LargeModel.h"
#include "writer/LegacyWriter.h"

namespace {

using bench_fixtures::Refusals;
using bench_fixtures::TimeSnapshotRuns;

// 100,000 faces in 1,000 component instances, one definition each.
constexpr uint32_t kInstances = 1000, kPatchSide = 10;

const bench_fixtures::BenchFolder& BenchFolder() {
  static const bench_fixtures::BenchFolder folder("quarvel_skp_bench");
  return folder;
}

enum class Format { kZip, kOlder };

struct Files {
  std::filesystem::path skp;
  std::filesystem::path project;
  std::string error;
};

Files PathsOf(Format format) {
  const std::string stem = format == Format::kZip ? "large" : "large_older";
  return {.skp = BenchFolder() / (stem + ".skp"), .project = BenchFolder() / (stem + ".qrvl")};
}

// The file, and the model the program builds from it encoded as it saves a project; an error text, else empty.
std::string WriteFiles(const Files& files, Format format) {
  bench_fixtures::WriteBytes(files.skp, format == Format::kZip
                                            ? skpwriter::LargeModelFile(kInstances, kPatchSide)
                                            : skpwriter::legacy::LegacyLargeModelFile(kInstances, kPatchSide));
  auto loaded = application::LoadDocumentFile(files.skp);
  if (!loaded) return "the SKP file did not open: " + loaded.error();
  auto encoded = model::project::EncodeProject(loaded->model, loaded->camera);
  if (!encoded) return "the model could not be saved: " + encoded.error();
  if (auto written = model::project::WriteProjectFile(files.project, *encoded); !written) return written.error();
  return {};
}

// Written once per run and format, apart from this process.
Files WriteFilesApart(Format format) {
  Files files = PathsOf(format);
  files.error = bench_fixtures::RunApart([&] { return WriteFiles(files, format); });
  return files;
}

const Files& BenchFiles(Format format) {
  static const Files zip = WriteFilesApart(Format::kZip);
  if (format == Format::kZip) return zip;
  static const Files older = WriteFilesApart(Format::kOlder);
  return older;
}

void OpenAndDraw(benchmark::State& state, Format format, bool project) {
  const Files& files = BenchFiles(format);
  if (!files.error.empty()) {
    state.SkipWithError(files.error.c_str());
    return;
  }
  TimeSnapshotRuns(state, QUARVEL_EXECUTABLE, project ? files.project : files.skp, BenchFolder() / "shot.png",
                   Refusals::kMustDraw);
  state.counters["file_MiB"] =
      static_cast<double>(std::filesystem::file_size(project ? files.project : files.skp)) / (1024.0 * 1024.0);
}

void BM_OpenLargeSkpFile(benchmark::State& state) {
  OpenAndDraw(state, Format::kZip, false);
}
void BM_OpenSameModelAsProject(benchmark::State& state) {
  OpenAndDraw(state, Format::kZip, true);
}
void BM_OpenLargeOlderFormatFile(benchmark::State& state) {
  OpenAndDraw(state, Format::kOlder, false);
}
void BM_OpenOlderFormatModelAsProject(benchmark::State& state) {
  OpenAndDraw(state, Format::kOlder, true);
}
BENCHMARK(BM_OpenLargeSkpFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenSameModelAsProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenLargeOlderFormatFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenOlderFormatModelAsProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A chain of 10,000 definitions, each placing the next: the program refuses it (deeper than a model holds) or opens
// it, either way in time and memory in proportion to the file. The time and peak are the whole process's.
void BM_OpenDefinitionChain(benchmark::State& state) {
  const std::filesystem::path file = BenchFolder() / "chain.skp";
  const skpwriter::Bytes bytes = skpwriter::DefinitionChainFile(10'000);
  bench_fixtures::WriteBytes(file, bytes);
  TimeSnapshotRuns(state, QUARVEL_EXECUTABLE, file, BenchFolder() / "chain.png", Refusals::kMayRefuse);
  state.counters["file_KiB"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(BM_OpenDefinitionChain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A chain of definitions each placing the next twice, in either format (range 0, 1 for the older one) and
// `levels` deep (range 1): 19 levels expand to 524,287 placements and open, 20 levels (1,048,575) and 40 are refused
// at the placed-copy limit. The time and peak are the whole process's; "opened" is 1 when it drew the document.
void BM_OpenPlacementFanOut(benchmark::State& state) {
  const bool older = state.range(0) == 1;
  std::vector<uint32_t> copies(static_cast<size_t>(state.range(1)), 2);
  copies[0] = 1;
  const std::filesystem::path file = BenchFolder() / ("fan" + std::to_string(copies.size()) + ".skp");
  bench_fixtures::WriteBytes(
      file, older ? skpwriter::legacy::LegacyPlacementChainFile(copies) : skpwriter::PlacementChainFile(copies));
  const bool opened =
      TimeSnapshotRuns(state, QUARVEL_EXECUTABLE, file, BenchFolder() / "fan.png", Refusals::kMayRefuse);
  state.counters["opened"] = opened ? 1 : 0;
}
BENCHMARK(BM_OpenPlacementFanOut)
    ->ArgsProduct({{0, 1}, {19, 20, 40}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
