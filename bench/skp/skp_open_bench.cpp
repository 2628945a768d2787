// Opening a large SKP file as users do, in the zip format and in the older single-file format, each against the same
// model saved as a project: each iteration is a fresh `quarvel <file> --snapshot-viewport <png>` process, from its
// start to its exit with the drawn document on disk. The time is the process's wall time; "peak_rss_MiB" is its peak
// resident memory (VmHWM, as wait4 reports it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "application/document/DocumentBuilding.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "writer/Hostile.h"
#include "writer/LargeModel.h"
#include "writer/LegacyWriter.h"

namespace {

using bench_fixtures::ProcessRun;
using bench_fixtures::RunProgram;

// 100,000 faces in 1,000 component instances, one definition each.
constexpr uint32_t kInstances = 1000, kPatchSide = 10;

std::filesystem::path BenchFolder() {
  return std::filesystem::temp_directory_path() / ("quarvel_skp_bench_" + std::to_string(::getpid()));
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
  std::filesystem::create_directories(files.skp.parent_path());
  const skpwriter::Bytes bytes = format == Format::kZip
                                     ? skpwriter::LargeModelFile(kInstances, kPatchSide)
                                     : skpwriter::legacy::LegacyLargeModelFile(kInstances, kPatchSide);
  std::ofstream(files.skp, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto loaded = application::LoadDocumentFile(files.skp);
  if (!loaded) return "the SKP file did not open: " + loaded.error();
  auto encoded = model::project::EncodeProject(loaded->model, loaded->camera);
  if (!encoded) return "the model could not be saved: " + encoded.error();
  if (auto written = model::project::WriteProjectFile(files.project, *encoded); !written) return written.error();
  return {};
}

// Written once per run and format, in a child process: a process started later reports as its peak at least the
// peak of the process that started it, so this one must stay small. Nothing here has started threads before.
Files WriteFilesApart(Format format) {
  Files files = PathsOf(format);
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string error = WriteFiles(files, format);
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(error.empty() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    files.error = "the bench files could not be written";
  }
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
  const std::filesystem::path shot = BenchFolder() / "shot.png";
  double peak = 0;
  for (auto _ : state) {
    const ProcessRun run = RunProgram(
        {QUARVEL_EXECUTABLE, (project ? files.project : files.skp).string(), "--snapshot-viewport", shot.string()});
    if (run.status != 0 || !std::filesystem::exists(shot)) {
      state.SkipWithError("the program did not draw the document");
      break;
    }
    std::filesystem::remove(shot);
    state.SetIterationTime(run.seconds);
    peak += run.peak_mib;
  }
  state.counters["peak_rss_MiB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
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
  std::filesystem::create_directories(file.parent_path());
  const skpwriter::Bytes bytes = skpwriter::DefinitionChainFile(10'000);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::filesystem::path shot = BenchFolder() / "chain.png";
  double peak = 0;
  for (auto _ : state) {
    const ProcessRun run = RunProgram({QUARVEL_EXECUTABLE, file.string(), "--snapshot-viewport", shot.string()});
    if (run.status < 0) {
      state.SkipWithError("the program did not finish");
      break;
    }
    state.SetIterationTime(run.seconds);
    peak += run.peak_mib;
  }
  state.counters["peak_rss_MiB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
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
  std::filesystem::create_directories(file.parent_path());
  const skpwriter::Bytes bytes =
      older ? skpwriter::legacy::LegacyPlacementChainFile(copies) : skpwriter::PlacementChainFile(copies);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::filesystem::path shot = BenchFolder() / "fan.png";
  double peak = 0;
  bool opened = false;
  for (auto _ : state) {
    const ProcessRun run = RunProgram({QUARVEL_EXECUTABLE, file.string(), "--snapshot-viewport", shot.string()});
    if (run.status < 0) {
      state.SkipWithError("the program did not finish");
      break;
    }
    opened = run.status == 0 && std::filesystem::exists(shot);
    std::filesystem::remove(shot);
    state.SetIterationTime(run.seconds);
    peak += run.peak_mib;
  }
  state.counters["peak_rss_MiB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
  state.counters["opened"] = opened ? 1 : 0;
}
BENCHMARK(BM_OpenPlacementFanOut)
    ->ArgsProduct({{0, 1}, {19, 20, 40}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The folder goes when the benchmark ends.
struct RemoveFolder {
  ~RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(BenchFolder(), ignored);
  }
} remove_folder;

}  // namespace
