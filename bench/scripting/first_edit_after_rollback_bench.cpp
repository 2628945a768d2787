// The first edit after a script's operation rolls back: a script draws rows of 10,000 zig-zag edges in one
// operation without end until a stop request (Esc) after some seconds or the program's model-growth budget stops
// it, and its operation rolls back, leaving the model empty again. Then one rectangle is drawn, as the Rectangle
// tool draws it (the kernel's edit in an operation of its own) or by a second script. Each is timed against the same
// first edit on a fresh model; the figures are medians over rounds, a fresh document each round.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "application/document/Document.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "scripting/Runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

void Require(bool ok) {
  if (!ok) std::abort();
}

// QUARVEL_BENCH_QUICK=1 stops the runs after a fifth of a second or at a budget of 32 MiB, one round each: the test
// build runs it so, to show that every stop and first edit still succeeds.
bool Quick() {
  const char* quick = std::getenv("QUARVEL_BENCH_QUICK");
  return quick != nullptr && std::string_view(quick) == "1";
}

constexpr const char* kEndlessRows =
    "const m = quarvel.activeModel, E = m.entities;\n"
    "m.operation('Rows', () => {\n"
    "  for (let y = 0; ; y++) {\n"
    "    E.addEdges(Array.from({ length: 10001 }, (_, i) => [i * 1e-2, y * 1e-2 + (i % 2) * 5e-3, 0]));\n"
    "  }\n"
    "});\n";

constexpr const char* kRectangle =
    "const m = quarvel.activeModel;\n"
    "m.operation('Rectangle', () => m.entities.addEdges([[0, 0, 5], [1, 0, 5], [1, 1, 5], [0, 1, 5], [0, 0, 5]]));\n";

class Scripts {
 public:
  Scripts() {
    Write(rows_, kEndlessRows);
    Write(rectangle_, kRectangle);
  }
  ~Scripts() {
    std::filesystem::remove(rows_);
    std::filesystem::remove(rectangle_);
  }
  Scripts(const Scripts&) = delete;
  Scripts& operator=(const Scripts&) = delete;

  const std::filesystem::path& Rows() const { return rows_; }
  const std::filesystem::path& Rectangle() const { return rectangle_; }

 private:
  static void Write(const std::filesystem::path& path, const char* text) { std::ofstream(path) << text; }

  std::filesystem::path rows_ = Temporary("rows");
  std::filesystem::path rectangle_ = Temporary("rectangle");

  static std::filesystem::path Temporary(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("quarvel-rollback-" + std::to_string(::getpid()) + "-" + name + ".js");
  }
};

// kNone draws on a fresh model as it is; kTraffic does so after a gigabyte of other memory traffic, as a long run
// leaves the caches, to tell what the first edit pays for cold caches from what it pays for the run.
enum class Stop { kNone, kRequest, kBudget, kTraffic };
enum class FirstEdit { kTool, kScript };

// The rectangle drawn by the kernel in an operation of its own, as the tool's second click commits it.
double ToolRectangle(document::Document& document) {
  const Clock::time_point began = Clock::now();
  model::Model& model = document.GetMutableModel();
  auto operation = model.BeginOperation("Rectangle");
  Require(operation.has_value());
  const std::array<cgmath::Point3<double>, 5> corners{{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}, {0, 0, 5}}};
  Require(model.GetRootEntities().AddEdges(*operation, corners, std::nullopt, model::FaceFill{}).has_value());
  Require(operation->Commit().has_value());
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

double ScriptRectangle(scripting::Runtime& runtime, document::Document& document, const Scripts& scripts) {
  const Clock::time_point began = Clock::now();
  Require(runtime.RunFile(document, scripts.Rectangle(), {}).has_value());
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// Runs the endless rows until the stop, which must stop the run and roll its operation back.
void RunUntilStopped(scripting::Runtime& runtime, document::Document& document, const Scripts& scripts, Stop stop,
                     double seconds) {
  scripting::RunOptions options{.memory_limit = scripting::kProgramMemoryLimit};
  if (stop == Stop::kRequest) {
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    options.interrupt_poll = [until] { return Clock::now() >= until; };
  } else {
    options.model_growth_limit = Quick() ? uint64_t{32} << 20 : scripting::kProgramModelGrowthLimit;
    options.presentation_share = scripting::kProgramPresentationShare;
  }
  Require(!runtime.RunFile(document, scripts.Rows(), std::move(options)).has_value());
  Require(document.GetModel().GetRootEntities().GetEdges().empty());
}

void StirMemory() {
  std::vector<char> other(size_t{1} << 30);
  for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<char>(i);
  benchmark::DoNotOptimize(other.data());
}

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

// Arg 0: the stop (0 none, 1 a stop request, 2 the model-growth budget, 3 none after other memory traffic); arg 1:
// seconds before the stop request; arg 2: the first edit (0 the tool's rectangle, 1 a script's).
void BM_FirstEditAfterRollback(benchmark::State& state) {
  const auto stop = static_cast<Stop>(state.range(0));
  const double seconds = Quick() ? 0.2 : static_cast<double>(state.range(1));
  const auto edit = static_cast<FirstEdit>(state.range(2));
  const Scripts scripts;
  auto runtime = scripting::Runtime::Create();
  Require(runtime.has_value());
  const int rounds = Quick() ? 1 : stop == Stop::kBudget ? 3 : 5;
  for (auto _ : state) {
    std::vector<double> first;
    std::vector<double> second;
    for (int round = 0; round < rounds; ++round) {
      document::Document document(model::Model(), {});
      if (stop == Stop::kRequest || stop == Stop::kBudget) RunUntilStopped(**runtime, document, scripts, stop, seconds);
      if (stop == Stop::kTraffic) StirMemory();
      const auto draw = [&] {
        return edit == FirstEdit::kTool ? ToolRectangle(document) : ScriptRectangle(**runtime, document, scripts);
      };
      first.push_back(draw());
      second.push_back(draw());
    }
    state.counters["first_ms"] = Median(first);
    state.counters["second_ms"] = Median(second);
  }
}
BENCHMARK(BM_FirstEditAfterRollback)
    ->ArgNames({"stop", "seconds", "script"})
    ->Args({0, 0, 0})
    ->Args({3, 0, 0})
    ->Args({1, 5, 0})
    ->Args({1, 20, 0})
    ->Args({2, 0, 0})
    ->Args({0, 0, 1})
    ->Args({3, 0, 1})
    ->Args({1, 5, 1})
    ->Args({1, 20, 1})
    ->Args({2, 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
