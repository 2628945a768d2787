// What one automation call costs end to end: the program runs in a window (under a virtual X server) with
// --mcp=agent, and this client writes camera_get calls to its standard input and waits for each answer on its
// standard output. Reports the median and 95th percentile round trip beside the goal, api_reference's round trip (no
// frame) beside it, and the program's resident memory after 1,000 and after 10,000 calls.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "McpChild.h"

namespace {

using bench_mcp::McpChild;
using bench_mcp::Percentile;
using bench_mcp::ToolCall;
using Clock = std::chrono::steady_clock;

constexpr double kGoalMedianMs = 5.0;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_CameraGetRoundTrip(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("quarvel_mcp_bench_" + std::to_string(getpid()));
  for (auto _ : state) {
    // Agent mode, for api_reference: it is answered as the line is read, without waiting for a frame, so its round
    // trip is the protocol's own share of camera_get's.
    auto child = McpChild::Start("--mcp=agent", data);
    if (!child || !child->Initialize()) {
      state.SkipWithError("the program did not answer");
      break;
    }
    std::vector<double> round_trips;
    std::vector<double> reference_trips;
    double resident_after_1000 = 0;
    const auto start = Clock::now();
    for (int id = 1; id <= 10'000; ++id) {
      const auto sent = Clock::now();
      if (!child->Send(ToolCall(id, "camera_get")) || !child->ReadLine()) {
        state.SkipWithError("a call was not answered");
        break;
      }
      if (id <= 1000) round_trips.push_back(MillisecondsSince(sent));
      if (id == 1000) resident_after_1000 = child->ResidentKiB();
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    for (int id = 10'001; id <= 10'100; ++id) {
      const auto sent = Clock::now();
      if (!child->Send(ToolCall(id, "api_reference", R"({"query":"Model.operation"})")) || !child->ReadLine()) break;
      reference_trips.push_back(MillisecondsSince(sent));
    }
    if (round_trips.size() < 1000 || reference_trips.empty()) break;
    state.counters["median_ms"] = Percentile(round_trips, 0.5);
    state.counters["p95_ms"] = Percentile(round_trips, 0.95);
    state.counters["goal_median_ms"] = kGoalMedianMs;
    state.counters["api_reference_median_ms"] = Percentile(reference_trips, 0.5);
    state.counters["resident_growth_kib"] = child->ResidentKiB() - resident_after_1000;
    state.counters["goal_growth_kib"] = 1024;
  }
  std::filesystem::remove_all(data);
}

BENCHMARK(BM_CameraGetRoundTrip)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
