// What automation calls cost end to end: the program runs in a window (under a virtual X server) with --mcp=agent,
// and this client writes camera_get calls to its standard input and waits for each answer on its standard output.
// Reports the median and 95th percentile round trip beside the goal, api_reference's round trip (no frame) beside it,
// and the program's resident memory after 1,000 and after 10,000 calls; the time 1,000 calls written at once take to
// be answered; and the share of a core the program uses while no call comes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "McpChild.h"

namespace {

using bench_mcp::McpChild;
using bench_mcp::Percentile;
using bench_mcp::ToolCall;
using Clock = std::chrono::steady_clock;

constexpr double kGoalMedianMs = 5.0;
constexpr double kGoalPipelinedSeconds = 5.0;
constexpr double kGoalIdleCorePercent = 2.0;
constexpr int kPipelinedCalls = 1000;
constexpr double kIdleSeconds = 10.0;

std::filesystem::path BenchData() {
  return std::filesystem::temp_directory_path() / ("quarvel_mcp_bench_" + std::to_string(getpid()));
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The program runs in a window; without a display the benchmark is skipped with the way to run it.
bool HasDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("needs a display: run under xvfb-run");
  return false;
}

// The program in agent mode with one camera_get answered, so that start-up is behind it; empty, with the benchmark
// skipped, when it does not answer.
std::optional<McpChild> StartAnswering(benchmark::State& state, const std::filesystem::path& data) {
  auto child = McpChild::Start("--mcp=agent", data);
  if (!child || !child->Initialize() || !child->Send(ToolCall(1, "camera_get")) || !child->ReadLine()) {
    state.SkipWithError("the program did not answer");
    return std::nullopt;
  }
  return child;
}

void BM_CameraGetRoundTrip(benchmark::State& state) {
  if (!HasDisplay(state)) return;
  const std::filesystem::path data = BenchData();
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

// A client that writes its calls without waiting: all of them at once, from a second thread so that neither side
// blocks on a full pipe, and the answers read as they come.
void BM_PipelinedCameraGet(benchmark::State& state) {
  if (!HasDisplay(state)) return;
  const std::filesystem::path data = BenchData();
  for (auto _ : state) {
    auto child = StartAnswering(state, data);
    if (!child) break;
    std::string calls;
    for (int id = 2; id < 2 + kPipelinedCalls; ++id) calls += ToolCall(id, "camera_get");
    const auto start = Clock::now();
    std::thread writer([&child, &calls] { child->Send(calls); });
    int answered = 0;
    while (answered < kPipelinedCalls && child->ReadLine()) ++answered;
    const double seconds = MillisecondsSince(start) / 1000;
    writer.join();
    if (answered < kPipelinedCalls) {
      state.SkipWithError("a call was not answered");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["pipelined_seconds"] = seconds;
    state.counters["goal_pipelined_seconds"] = kGoalPipelinedSeconds;
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_PipelinedCameraGet)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The program after one answered call, left alone: a client attached and silent.
void BM_IdleUnderMcp(benchmark::State& state) {
  if (!HasDisplay(state)) return;
  const std::filesystem::path data = BenchData();
  for (auto _ : state) {
    auto child = StartAnswering(state, data);
    if (!child) break;
    // The interface settles and the start-up's work ends first.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu_start = child->CpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    const double core_percent = 100.0 * (child->CpuSeconds() - cpu_start) / kIdleSeconds;
    // It still answers after the rest.
    const auto sent = Clock::now();
    if (!child->Send(ToolCall(2, "camera_get")) || !child->ReadLine()) {
      state.SkipWithError("the program did not answer after resting");
      break;
    }
    state.SetIterationTime(kIdleSeconds);
    state.counters["idle_core_percent"] = core_percent;
    state.counters["goal_core_percent"] = kGoalIdleCorePercent;
    state.counters["wake_round_trip_ms"] = MillisecondsSince(sent);
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_IdleUnderMcp)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
