// Drawing beside dense geometry from a script, as a plugin author meets it: the program opens a model of rows of
// 5 mm edges on a 1 cm pitch, rows 1 cm apart (4,001, 28,002, 112,003 or 216,004 edges), and its --run-script file
// draws below the first row, timing each operation with its commit: 2,000 two-point addEdges calls in one
// operation, then one addEdges of 2,001 points. Before them, two short joined edges in an operation of their own
// ("first") pay for what the first edits after opening a model build once: the context's lookups, from its lists. Each
// size runs in a fresh program, the sizes taking turns for a few rounds in the same sitting; the figures are medians,
// and the ratios those at the largest size over the smallest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ProgramRun.h"
#include "ScriptFile.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace {

constexpr int kEdgesPerRow = 200;
constexpr double kEdgeLength = 0.005;
constexpr double kPitch = 0.01;
constexpr int kSizes[] = {4001, 28002, 112003, 216004};
// Each operation is timed once per program, and programs of one size spread by a quarter from run to run: the
// median of seven holds its ratio steady where three let one slow run decide it.
constexpr int kRounds = 7;

// `edges` edges in rows of 200 from y = 0 up, the last row short.
model::Model BuildRows(int edges) {
  model::ModelBuilder builder(
      4, 0, 0, 0,
      model::ContextCapacity{.vertices = 2 * static_cast<uint64_t>(edges), .edges = static_cast<uint64_t>(edges)});
  const model::Entities root = builder.RootEntities();
  for (int i = 0; i < edges; ++i) {
    const double x = (i % kEdgesPerRow) * kPitch;
    const double y = (i / kEdgesPerRow) * kPitch;
    builder.AddEdge(root, builder.AddVertex(root, {x, y, 0}), builder.AddVertex(root, {x + kEdgeLength, y, 0}),
                    std::nullopt, false, false, false);
  }
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

std::filesystem::path WriteRows(int edges) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("quarvel-script-rows-" + std::to_string(::getpid()) + "-" + std::to_string(edges) + ".qrvl");
  auto bytes = model::project::EncodeProject(BuildRows(edges), std::nullopt);
  if (!bytes || !model::project::WriteProjectFile(path, *bytes)) std::abort();
  return path;
}

// A zig-zag of 2,001 points below the first row across its width, at height z; the two operations draw at
// different heights so that the second does not land on the first.
constexpr const char* kScript =
    "const now = () => (typeof performance === 'object' ? performance.now() : Date.now());\n"
    "const m = quarvel.activeModel;\n"
    "const zigzag = (z) => {\n"
    "  const points = [];\n"
    "  for (let i = 0; i <= 2000; i++) points.push([i * 0.0008, -0.005 - (i % 2) * 0.00125, z]);\n"
    "  return points;\n"
    "};\n"
    "let began = now();\n"
    "m.operation('First', () => {\n"
    "  m.entities.addEdges([[0, -0.02, 0], [0.005, -0.021, 0]]);\n"
    "  m.entities.addEdges([[0.005, -0.021, 0], [0.01, -0.02, 0]]);\n"
    "});\n"
    "console.log(`measure first ${now() - began}`);\n"
    "const segments = zigzag(0);\n"
    "began = now();\n"
    "m.operation('Segments', () => {\n"
    "  for (let i = 0; i < 2000; i++) m.entities.addEdges([segments[i], segments[i + 1]]);\n"
    "});\n"
    "console.log(`measure two-point ${now() - began}`);\n"
    "const polyline = zigzag(0.001);\n"
    "began = now();\n"
    "m.operation('Polyline', () => m.entities.addEdges(polyline));\n"
    "console.log(`measure polyline ${now() - began}`);\n";

// The milliseconds after each "measure NAME" the program's log holds.
std::map<std::string, double> Measures(const std::filesystem::path& log) {
  std::ifstream file(log);
  std::map<std::string, double> measures;
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    std::string mark;
    std::string name;
    double milliseconds = 0;
    if (words >> mark >> name >> milliseconds && mark == "measure") measures[name] = milliseconds;
  }
  return measures;
}

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

void BM_ScriptEditsBesideRows(benchmark::State& state) {
  const bench_fixtures::ScriptFile script("script-rows", "measure.js", kScript);
  const std::filesystem::path log = script.Path().string() + ".log";
  std::map<int, std::filesystem::path> files;
  for (const int edges : kSizes) files[edges] = WriteRows(edges);
  for (auto _ : state) {
    std::map<int, std::map<std::string, std::vector<double>>> samples;
    for (int round = 0; round < kRounds; ++round) {
      for (const int edges : kSizes) {
        const bench_fixtures::ProcessRun run = bench_fixtures::RunProgram(
            {QUARVEL_EXECUTABLE, "--background", "--run-script", script.Path().string(), files[edges].string()}, log);
        const std::map<std::string, double> measures = Measures(log);
        if (run.status != 0 || measures.size() != 3) {
          state.SkipWithError("the script run failed");
          break;
        }
        for (const auto& [name, milliseconds] : measures) samples[edges][name].push_back(milliseconds);
      }
    }
    for (const char* name : {"first", "two-point", "polyline"}) {
      for (const int edges : kSizes) {
        if (samples[edges][name].empty()) continue;
        state.counters[std::string(name) + "_" + std::to_string(edges) + "_ms"] = Median(samples[edges][name]);
      }
      if (samples[kSizes[0]][name].empty() || samples[kSizes[3]][name].empty()) continue;
      state.counters[std::string(name) + "_ratio"] =
          Median(samples[kSizes[3]][name]) / Median(samples[kSizes[0]][name]);
    }
  }
  std::filesystem::remove(log);
  for (const auto& [edges, path] : files) std::filesystem::remove(path);
}
BENCHMARK(BM_ScriptEditsBesideRows)->Iterations(1)->Unit(benchmark::kMillisecond);

// QUARVEL_BENCH_QUICK=1 runs one round of each session at small sizes: the test build runs it so, to show that every
// script still runs to its end.
bool Quick() {
  const char* quick = std::getenv("QUARVEL_BENCH_QUICK");
  return quick != nullptr && std::string_view(quick) == "1";
}

// A session that draws its own rows from an empty model: rows of `row_edges` zig-zag edges 1 cm apart, each row an
// operation of its own, drawn upward (step 1) or downward (step -1), until the model holds each target; at each
// target, 2,000 two-point calls in one operation and then one 2,001-point call in an empty row's place beside the
// newest row or beside the oldest, each timed with its commit. Upward beside the newest, at rows of 10,000 edges,
// it is the session the row benchmark above stands for after a save and reopen.
std::string SessionScript(int step, bool beside_newest, int row_edges, const std::vector<int>& targets) {
  std::string list;
  for (const int target : targets) list += (list.empty() ? "" : ", ") + std::to_string(target);
  return "const m = quarvel.activeModel, E = m.entities;\n"
         "const t = (f) => { const t0 = Date.now(); m.operation('x', f); return Date.now() - t0; };\n"
         "const step = " +
         std::to_string(step) + ", newest = " + (beside_newest ? "true" : "false") +
         ", rowEdges = " + std::to_string(row_edges) +
         ";\n"
         "let y = 0, edges = 0, oldest = -step;\n"
         "for (const target of [" +
         list +
         "]) {\n"
         "  while (edges < target) {\n"
         "    const pts = Array.from({ length: rowEdges + 1 }, (_, i) => [i * 1e-2, y * 1e-2 + (i % 2) * 5e-3, 0]);\n"
         "    m.operation('g', () => E.addEdges(pts)); edges += rowEdges; y += step;\n"
         "  }\n"
         "  let yy;\n"
         "  if (newest) { y += step; yy = y; y += step; } else { yy = oldest; oldest -= 2 * step; }\n"
         "  const c = t(() => { for (let i = 0; i < 2000; i++) E.addEdges([[i * 0.01, (yy + 0.5) * 1e-2, 0], "
         "[i * 0.01 + 0.005, (yy + 0.5) * 1e-2 + 0.003, 0]]); });\n"
         "  const d = t(() => { const pts = Array.from({ length: 2001 }, (_, i) => [i * 1e-2, (yy + 0.8) * 1e-2 + "
         "(i % 2) * 1e-3, 0]); E.addEdges(pts); });\n"
         "  console.log(`measure two-point_${target} ${c}`);\n"
         "  console.log(`measure polyline_${target} ${d}`);\n"
         "}\n";
}

// Arg 0: the rows drawn upward (0) or downward (1); arg 1: the edits beside the newest row (0) or the oldest (1).
void BM_ScriptSessionDrawsBesideItsRows(benchmark::State& state) {
  const int step = state.range(0) == 0 ? 1 : -1;
  const bool newest = state.range(1) == 0;
  const std::vector<int> targets =
      Quick() ? std::vector<int>{0, 2000, 4000} : std::vector<int>{0, 20000, 100000, 200000};
  const bench_fixtures::ScriptFile script("script-session", "session.js",
                                          SessionScript(step, newest, Quick() ? 1000 : 10000, targets));
  const std::filesystem::path log = script.Path().string() + ".log";
  for (auto _ : state) {
    std::map<std::string, std::vector<double>> samples;
    for (int round = 0; round < (Quick() ? 1 : kRounds); ++round) {
      const bench_fixtures::ProcessRun run =
          bench_fixtures::RunProgram({QUARVEL_EXECUTABLE, "--background", "--run-script", script.Path().string()}, log);
      const std::map<std::string, double> measures = Measures(log);
      if (run.status != 0 || measures.size() != 2 * targets.size()) {
        state.SkipWithError("the script run failed");
        break;
      }
      for (const auto& [name, milliseconds] : measures) samples[name].push_back(milliseconds);
    }
    for (const char* name : {"two-point", "polyline"}) {
      for (const int target : targets) {
        const std::string key = std::string(name) + "_" + std::to_string(target);
        if (!samples[key].empty()) state.counters[key + "_ms"] = Median(samples[key]);
      }
      const std::string first = std::string(name) + "_" + std::to_string(targets.front());
      const std::string last = std::string(name) + "_" + std::to_string(targets.back());
      if (!samples[first].empty() && !samples[last].empty()) {
        state.counters[std::string(name) + "_ratio"] = Median(samples[last]) / std::max(1.0, Median(samples[first]));
      }
    }
  }
  std::filesystem::remove(log);
}
BENCHMARK(BM_ScriptSessionDrawsBesideItsRows)
    ->ArgNames({"downward", "oldest"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Rounds of "draw a row beside the last" in one session from an empty model, each row of 10,000 zig-zag edges an
// operation of its own, timed with its commit: every round against the first.
void BM_ScriptRowBesideTheLast(benchmark::State& state) {
  const int rows = Quick() ? 4 : 40;
  const int row_edges = Quick() ? 1000 : 10000;
  const bench_fixtures::ScriptFile script("script-row-rounds", "rounds.js",
                                          "const m = quarvel.activeModel, E = m.entities;\n"
                                          "for (let y = 0; y < " +
                                              std::to_string(rows) +
                                              "; y++) {\n"
                                              "  const pts = Array.from({ length: " +
                                              std::to_string(row_edges + 1) +
                                              " }, (_, i) => [i * 1e-2, y * 1e-2 + (i % 2) * 5e-3, 0]);\n"
                                              "  const t0 = Date.now();\n"
                                              "  m.operation('Row', () => E.addEdges(pts));\n"
                                              "  console.log(`measure round_${y} ${Date.now() - t0}`);\n"
                                              "}\n");
  const std::filesystem::path log = script.Path().string() + ".log";
  for (auto _ : state) {
    std::vector<std::vector<double>> samples(static_cast<size_t>(rows));
    for (int round = 0; round < (Quick() ? 1 : kRounds); ++round) {
      const bench_fixtures::ProcessRun run =
          bench_fixtures::RunProgram({QUARVEL_EXECUTABLE, "--background", "--run-script", script.Path().string()}, log);
      const std::map<std::string, double> measures = Measures(log);
      if (run.status != 0 || measures.size() != static_cast<size_t>(rows)) {
        state.SkipWithError("the script run failed");
        break;
      }
      for (int row = 0; row < rows; ++row)
        samples[static_cast<size_t>(row)].push_back(measures.at("round_" + std::to_string(row)));
    }
    if (samples.front().empty()) break;
    const double first = Median(samples.front());
    double worst = 0;
    for (const auto& row : samples) worst = std::max(worst, Median(row) / std::max(1.0, first));
    // The last ten rounds' medians, whose median shows a trend that one round's spread would hide.
    std::vector<double> last_ten;
    for (size_t row = samples.size() - std::min<size_t>(10, samples.size()); row < samples.size(); ++row) {
      last_ten.push_back(Median(samples[row]));
    }
    state.counters["first_round_ms"] = first;
    state.counters["last_round_ms"] = Median(samples.back());
    state.counters["worst_over_first"] = worst;
    state.counters["last_ten_over_first"] = Median(last_ten) / std::max(1.0, first);
  }
  std::filesystem::remove(log);
}
BENCHMARK(BM_ScriptRowBesideTheLast)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
