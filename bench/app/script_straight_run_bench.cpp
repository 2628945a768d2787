// A straight run of points drawn from a script, beside a zig-zag of as many, as a plugin author meets it: the
// program starts on an empty model and its --run-script file draws 1,000 to 20,000 points 1 m apart along x, on
// y = 0 (straight) or alternating between y = 0 and y = 1 (zig-zag), in one operation with its commit: as one
// addEdges call, or as one two-point addEdges call per segment, each continuing the line. Each case runs in a fresh
// program, the cases taking turns for a few rounds in the same sitting; the figures are medians. Per shape and way
// of calling, "exponent" is the slope of log time over log points fitted to the sizes, 1 when the cost is linear, and
// "straight_over_zigzag" compares the two shapes at the largest size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramRun.h"
#include "ScriptFile.h"

namespace {

constexpr int kSizes[] = {1000, 2000, 4000, 8000, 20000};
constexpr int kRounds = 5;

// The script drawing `points` points of one shape one way, logging "measure MS" for its operation.
std::string RunScript(int points, bool straight, bool two_point_calls) {
  const std::string y = straight ? "0" : "i % 2";
  const std::string draw = two_point_calls ? "for (let i = 1; i < points.length; i++) "
                                             "m.entities.addEdges([points[i - 1], points[i]]);"
                                           : "m.entities.addEdges(points);";
  return "const now = () => (typeof performance === 'object' ? performance.now() : Date.now());\n"
         "const m = quarvel.activeModel;\n"
         "const points = [];\n"
         "for (let i = 0; i < " +
         std::to_string(points) + "; i++) points.push([i, " + y +
         ", 0]);\n"
         "const began = now();\n"
         "m.operation('Run', () => { " +
         draw +
         " });\n"
         "console.log(`measure ${now() - began}`);\n";
}

// The milliseconds after "measure" in the program's log, or a negative number when there is none.
double Measure(const std::filesystem::path& log) {
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    std::string mark;
    double milliseconds = 0;
    if (words >> mark >> milliseconds && mark == "measure") return milliseconds;
  }
  return -1;
}

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

// The least-squares slope of log(milliseconds) over log(points).
double FittedExponent(const std::vector<std::pair<double, double>>& points_and_ms) {
  double mean_x = 0;
  double mean_y = 0;
  for (const auto& [points, ms] : points_and_ms) {
    mean_x += std::log(points);
    mean_y += std::log(ms);
  }
  mean_x /= static_cast<double>(points_and_ms.size());
  mean_y /= static_cast<double>(points_and_ms.size());
  double covariance = 0;
  double variance = 0;
  for (const auto& [points, ms] : points_and_ms) {
    covariance += (std::log(points) - mean_x) * (std::log(ms) - mean_y);
    variance += (std::log(points) - mean_x) * (std::log(points) - mean_x);
  }
  return covariance / variance;
}

void BM_ScriptStraightRun(benchmark::State& state) {
  using Case = std::tuple<int, bool, bool>;  // points, straight, two-point calls
  std::vector<Case> cases;
  for (const bool two_point_calls : {false, true}) {
    for (const int points : kSizes) {
      for (const bool straight : {false, true}) cases.emplace_back(points, straight, two_point_calls);
    }
  }
  std::map<Case, std::unique_ptr<bench_fixtures::ScriptFile>> scripts;
  for (const Case& c : cases) {
    const auto& [points, straight, two_point_calls] = c;
    scripts[c] =
        std::make_unique<bench_fixtures::ScriptFile>("script-straight-run",
                                                     std::to_string(points) + (straight ? "-straight" : "-zigzag") +
                                                         (two_point_calls ? "-segments" : "-polyline") + ".js",
                                                     RunScript(points, straight, two_point_calls));
  }
  const std::filesystem::path log = scripts.begin()->second->Path().string() + ".log";
  for (auto _ : state) {
    std::map<Case, std::vector<double>> samples;
    for (int round = 0; round < kRounds; ++round) {
      for (const Case& c : cases) {
        const bench_fixtures::ProcessRun run = bench_fixtures::RunProgram(
            {QUARVEL_EXECUTABLE, "--background", "--run-script", scripts[c]->Path().string()}, log);
        const double milliseconds = Measure(log);
        if (run.status != 0 || milliseconds < 0) {
          state.SkipWithError("the script run failed");
          return;
        }
        samples[c].push_back(milliseconds);
      }
    }
    for (const bool two_point_calls : {false, true}) {
      const std::string way = two_point_calls ? "segments" : "polyline";
      for (const bool straight : {false, true}) {
        const std::string shape = straight ? "straight" : "zigzag";
        std::vector<std::pair<double, double>> fitted;
        for (const int points : kSizes) {
          const double ms = Median(samples[{points, straight, two_point_calls}]);
          state.counters[way + "_" + shape + "_" + std::to_string(points) + "_ms"] = ms;
          fitted.emplace_back(points, std::max(ms, 1e-3));
        }
        state.counters[way + "_" + shape + "_exponent"] = FittedExponent(fitted);
      }
      const int largest = kSizes[std::size(kSizes) - 1];
      state.counters[way + "_straight_over_zigzag"] =
          Median(samples[{largest, true, two_point_calls}]) / Median(samples[{largest, false, two_point_calls}]);
    }
  }
  std::filesystem::remove(log);
}
BENCHMARK(BM_ScriptStraightRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
