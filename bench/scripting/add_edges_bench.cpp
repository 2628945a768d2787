// Drawing loose edges from a script against the same kernel calls from C++: 100,000 disjoint edges in one
// operation (edge i from (i mod 400, floor(i / 400), 0), 0.5 m along x), both committed; one addEdges polyline of
// many points against the same points handed to the kernel's AddEdges; and the cost of one addEdges segment and one
// addFace square in a context that already holds 1,000 or 100,000 edges.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "ScriptFile.h"
#include "application/document/Document.h"
#include "detail/AllocatedBytes.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "scripting/Runtime.h"

namespace {

using bench_fixtures::ScriptFile;

constexpr int kEdges = 100000;

// Draws `count` disjoint edges starting with edge `first`, in one operation.
std::string EdgesScript(int first, int count) {
  return "const ents = quarvel.activeModel.entities;\n"
         "quarvel.activeModel.operation('Edges', () => {\n"
         "  for (let i = " +
         std::to_string(first) + "; i < " + std::to_string(first + count) +
         "; i++) ents.addEdges([[i % 400, Math.floor(i / 400), 0], [i % 400 + 0.5, Math.floor(i / 400), 0]]);\n"
         "});\n";
}

void Require(bool ok) {
  if (!ok) std::abort();
}

// The allocator's growth over the timed part of an iteration; it sees the kernel's memory, not the engine's heap.
void RecordGrowthSince(benchmark::State& state, uint64_t before) {
  state.PauseTiming();
  state.counters["allocated_growth_MiB"] =
      static_cast<double>(scripting::detail::AllocatedBytes() - before) / (1 << 20);
  state.ResumeTiming();
}

// Wall-clock microseconds per edge over the timed parts of every iteration.
void RecordTimePerEdge(benchmark::State& state, std::chrono::steady_clock::duration timed) {
  state.counters["per_edge_us"] = std::chrono::duration<double, std::micro>(timed).count() /
                                  (static_cast<double>(kEdges) * static_cast<double>(state.iterations()));
}

void BM_ScriptAddEdges(benchmark::State& state) {
  const ScriptFile script("add-edges", "all.js", EdgesScript(0, kEdges));
  std::chrono::steady_clock::duration timed{};
  for (auto _ : state) {
    state.PauseTiming();
    document::Document document(model::Model(), {});
    auto runtime = scripting::Runtime::Create();
    const uint64_t before = scripting::detail::AllocatedBytes();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    Require((*runtime)->RunFile(document, script.Path(), {}).has_value());
    timed += std::chrono::steady_clock::now() - start;
    RecordGrowthSince(state, before);
  }
  RecordTimePerEdge(state, timed);
}
BENCHMARK(BM_ScriptAddEdges)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_KernelAddEdge(benchmark::State& state) {
  std::chrono::steady_clock::duration timed{};
  for (auto _ : state) {
    state.PauseTiming();
    model::Model model;
    const uint64_t before = scripting::detail::AllocatedBytes();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    auto operation = model.BeginOperation("Edges");
    Require(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    for (int i = 0; i < kEdges; ++i) {
      const double x = i % 400;
      const double y = i / 400;
      Require(root.AddEdge(*operation, {x, y, 0}, {x + 0.5, y, 0}, std::nullopt, {}).has_value());
    }
    Require(operation->Commit().has_value());
    timed += std::chrono::steady_clock::now() - start;
    RecordGrowthSince(state, before);
  }
  RecordTimePerEdge(state, timed);
}
BENCHMARK(BM_KernelAddEdge)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A zig-zag of `range(0)` points 1 apart along x, alternating between y = 0 and y = 1, as one addEdges call in one
// operation.
void BM_ScriptAddEdgesPolyline(benchmark::State& state) {
  const ScriptFile script("add-edges", "polyline.js",
                          "const points = [];\n"
                          "for (let i = 0; i < " +
                              std::to_string(state.range(0)) +
                              "; i++) points.push([i, i % 2, 0]);\n"
                              "quarvel.activeModel.operation('Polyline', () => "
                              "quarvel.activeModel.entities.addEdges(points));\n");
  // The thread's engine starts and compiles its preludes with its first script, once a session: not a cost of the
  // call measured here, whose C++ counterpart has no such start.
  {
    document::Document document(model::Model(), {});
    const ScriptFile warm("add-edges", "warm.js", "quarvel.activeModel.operation('Warm', () => 0);\n");
    Require((*scripting::Runtime::Create())->RunFile(document, warm.Path(), {}).has_value());
  }
  for (auto _ : state) {
    state.PauseTiming();
    document::Document document(model::Model(), {});
    auto runtime = scripting::Runtime::Create();
    state.ResumeTiming();
    Require((*runtime)->RunFile(document, script.Path(), {}).has_value());
  }
}
BENCHMARK(BM_ScriptAddEdgesPolyline)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KernelAddEdgesPolyline(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    model::Model model;
    state.ResumeTiming();
    auto operation = model.BeginOperation("Polyline");
    Require(operation.has_value());
    std::vector<cgmath::Point3<double>> points;
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) points.push_back({i * 1.0, i % 2 * 1.0, 0});
    Require(model.GetRootEntities().AddEdges(*operation, points, std::nullopt, {}).has_value());
    Require(operation->Commit().has_value());
  }
}
BENCHMARK(BM_KernelAddEdgesPolyline)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One console input per iteration draws one segment, or one square face, beside `range(0)` edges drawn before;
// the inputs give undefined, so nothing is echoed.
void AddIntoFilledContext(benchmark::State& state, const char* input) {
  document::Document document(model::Model(), {});
  auto runtime = scripting::Runtime::Create();
  const ScriptFile fill("add-edges", "fill.js", EdgesScript(0, static_cast<int>(state.range(0))));
  Require((*runtime)->RunFile(document, fill.Path(), {}).has_value());
  Require((*runtime)->RunConsole(document, "var m = quarvel.activeModel, k = 0", {}).has_value());
  for (auto _ : state) Require((*runtime)->RunConsole(document, input, {}).has_value());
}

void BM_AddEdgesSegmentBeside(benchmark::State& state) {
  AddIntoFilledContext(state,
                       "k++; void m.operation('Edge', () => m.entities.addEdges([[k, -10, 0], [k + 0.5, -10, 0]]))");
}
BENCHMARK(BM_AddEdgesSegmentBeside)->Arg(1000)->Arg(kEdges)->Unit(benchmark::kMicrosecond);

void BM_AddFaceSquareBeside(benchmark::State& state) {
  AddIntoFilledContext(state,
                       "k++; void m.operation('Face', () => m.entities.addFace([[2 * k, -20, 0], [2 * k + 1, -20, 0], "
                       "[2 * k + 1, -19, 0], [2 * k, -19, 0]]))");
}
BENCHMARK(BM_AddFaceSquareBeside)->Arg(1000)->Arg(kEdges)->Unit(benchmark::kMicrosecond);

}  // namespace
