// What a script run costs: the first run on a thread (the thread's JavaScript context is made then), a later file
// run (a fresh global and prelude each time), a console input, the memory an idle runtime and 1,000 file runs leave
// behind, and a later file run stage by stage, up to drawing a 1,000-point polyline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "ScriptFile.h"
#include "application/document/Document.h"
#include "scripting/Runtime.h"

namespace {

std::filesystem::path OneLineScript() {
  static const std::filesystem::path path = [] {
    std::filesystem::path made =
        std::filesystem::temp_directory_path() / ("quarvel-runtime-bench-" + std::to_string(::getpid()) + ".js");
    std::ofstream(made) << "const total = 1 + 1;\n";
    return made;
  }();
  return path;
}

double ResidentMebibytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void RunOnce(scripting::Runtime& runtime, document::Document& document) {
  if (!runtime.RunFile(document, OneLineScript(), {})) std::abort();
}

// Each iteration on a new thread, whose context is made by its first run, as in a fresh process.
void BM_CreateAndFirstFileRun(benchmark::State& state) {
  for (auto _ : state) {
    std::thread([] {
      document::Document document(model::Model(), {});
      auto runtime = scripting::Runtime::Create();
      RunOnce(**runtime, document);
    }).join();
  }
}
BENCHMARK(BM_CreateAndFirstFileRun)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

void BM_LaterFileRun(benchmark::State& state) {
  document::Document document(model::Model(), {});
  auto runtime = scripting::Runtime::Create();
  RunOnce(**runtime, document);
  for (auto _ : state) RunOnce(**runtime, document);
}
BENCHMARK(BM_LaterFileRun)->Unit(benchmark::kMillisecond);

void BM_TrivialConsoleInput(benchmark::State& state) {
  document::Document document(model::Model(), {});
  auto runtime = scripting::Runtime::Create();
  if (!(*runtime)->RunConsole(document, "1", {})) std::abort();
  for (auto _ : state) {
    if (!(*runtime)->RunConsole(document, "1 + 1", {})) std::abort();
  }
}
BENCHMARK(BM_TrivialConsoleInput)->Unit(benchmark::kMicrosecond);

// Resident memory of an idle runtime with its console engine, and after 1,000 file runs.
void BM_ResidentAfterFileRuns(benchmark::State& state) {
  for (auto _ : state) {
    document::Document document(model::Model(), {});
    auto runtime = scripting::Runtime::Create();
    if (!(*runtime)->RunConsole(document, "1", {})) std::abort();
    RunOnce(**runtime, document);
    const double idle = ResidentMebibytes();
    for (int run = 0; run < 1000; ++run) RunOnce(**runtime, document);
    state.counters["idle_MiB"] = idle;
    state.counters["after_1000_runs_MiB"] = ResidentMebibytes();
  }
}
BENCHMARK(BM_ResidentAfterFileRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each stage does what the one before it did and one thing more: a plain script, naming the namespace, an empty
// operation, building 1,000 points, drawing them as one polyline. Every run gets a fresh document.
constexpr const char* kStageScripts[] = {
    "const total = 1 + 1;\n",
    "const made = quarvel;\n",
    "quarvel.activeModel.operation('Empty', () => 0);\n",
    "const points = [];\n"
    "for (let i = 0; i < 1000; i++) points.push([i, i % 2, 0]);\n"
    "quarvel.activeModel.operation('Empty', () => points.length);\n",
    "const points = [];\n"
    "for (let i = 0; i < 1000; i++) points.push([i, i % 2, 0]);\n"
    "quarvel.activeModel.operation('Polyline', () => quarvel.activeModel.entities.addEdges(points));\n",
};

void BM_FileRunStage(benchmark::State& state) {
  const bench_fixtures::ScriptFile script("runtime-stage", "stage.js", kStageScripts[state.range(0)]);
  auto runtime = scripting::Runtime::Create();
  for (auto _ : state) {
    state.PauseTiming();
    auto document = std::make_unique<document::Document>(model::Model(), std::filesystem::path());
    state.ResumeTiming();
    if (!(*runtime)->RunFile(*document, script.Path(), {})) std::abort();
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FileRunStage)->ArgName("stage")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
