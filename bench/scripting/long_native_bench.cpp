// What the limits' checks inside a long native cost: one addEdges call drawing a 4,000-point staircase polyline
// from a script, with no limit set and with a time limit, a memory budget and a stop poll all set; and the same
// polyline drawn by the kernel from C++, bare and with a stop token asked before every segment as addEdges asks it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "application/document/Document.h"
#include "foundation/parallel/StopToken.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/StopCheck.h"
#include "scripting/Runtime.h"

namespace {

constexpr int kPoints = 4000;

void Require(bool ok) {
  if (!ok) std::abort();
}

// Point i of the staircase: x and y take turns to grow by one, so no two segments meet but at their shared end.
cgmath::Point3<double> StairPoint(int i) {
  return {static_cast<double>((i + 1) / 2), static_cast<double>(i / 2), 0};
}

std::filesystem::path WriteScript() {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quarvel-long-native-" + std::to_string(::getpid()) + ".js");
  std::ofstream(path) << "const points = [];\n"
                         "for (let i = 0; i < "
                      << kPoints
                      << "; i++) points.push([Math.floor((i + 1) / 2), Math.floor(i / 2), 0]);\n"
                         "const m = quarvel.activeModel;\n"
                         "m.operation('Stairs', () => m.entities.addEdges(points));\n";
  return path;
}

void BM_ScriptLongPolyline(benchmark::State& state) {
  const std::filesystem::path script = WriteScript();
  const bool limited = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    document::Document document(model::Model(), {});
    auto runtime = scripting::Runtime::Create();
    scripting::RunOptions options;
    if (limited) {
      options = {.time_limit = std::chrono::hours(1),
                 .memory_limit = scripting::kProgramMemoryLimit,
                 .interrupt_poll = [] { return false; }};
    }
    state.ResumeTiming();
    Require((*runtime)->RunFile(document, script, std::move(options)).has_value());
  }
  std::filesystem::remove(script);
}
// Arg 0: no limit set; 1: time limit, memory budget and stop poll.
BENCHMARK(BM_ScriptLongPolyline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KernelLongPolyline(benchmark::State& state) {
  const bool checked = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    model::Model model;
    state.ResumeTiming();
    // The token a script run installs: a deadline, and the owner's poll asked every tick.
    std::optional<parallel::StopToken> token;
    if (checked) {
      token.emplace(parallel::StopTrips{.deadline = std::chrono::steady_clock::now() + std::chrono::hours(1),
                                        .owner_poll = [] { return false; }});
    }
    const parallel::StopScope scope(token ? &*token : nullptr);
    auto operation = model.BeginOperation("Stairs");
    Require(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    for (int i = 1; i < kPoints; ++i) {
      if (checked) Require(!model::StopRequested());
      Require(root.AddEdge(*operation, StairPoint(i - 1), StairPoint(i), std::nullopt, {}).has_value());
    }
    Require(operation->Commit().has_value());
  }
}
// Arg 0: no stop token installed; 1: a token asked before every segment.
BENCHMARK(BM_KernelLongPolyline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
