// What the program costs while it waits for the user: the App in a window (under a virtual X server) on an empty
// model, on a 317 x 317 grid (100,489 faces) and on the 1,000,000-triangle wavy grid, left alone for ten seconds
// from a second after its layout settled (by then the last frame's drawing and swap are done). Reports the
// share of one core the whole process used meanwhile beside the goal, the frames drawn, and how soon the first frame
// follows a wake-up.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "../model/PlanarGrid.h"
#include "WavyGrid.h"
#include "app/App.h"
#include "detail/AppImpl.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "platform/Window.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRestSeconds = 10.0;
constexpr double kGoalCorePercent = 2.0;
// Frames drawn after the layout settled before the rest is measured.
constexpr int kSettledFrames = 5;
constexpr double kGraceSeconds = 1.0;
constexpr int kPlanarSquares = 317;

// The benchmark's argument.
enum class ShownModel { kEmpty = 0, kPlanarGrid = 1, kWavyGrid = 2 };

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::filesystem::path BenchFolder() {
  return std::filesystem::temp_directory_path() / ("quarvel_idle_bench_" + std::to_string(::getpid()));
}

struct IdleFigures {
  double core_percent = 0;
  double frames = 0;
  double wake_ms = 0;
};

// One run of the window: settles, rests, is woken from another thread, and ends with the frame that follows.
std::optional<IdleFigures> MeasureIdleWindow(AppOptions options) {
  App app(std::move(options));
  int settled_frames = 0;
  bool settled = false;
  Clock::time_point rest_start;
  double cpu_start = 0;
  uint64_t frame_start = 0;
  std::atomic<bool> woken = false;
  Clock::time_point wake_time;
  std::thread waker;
  std::optional<IdleFigures> figures;
  auto run = platform::RunWindow(
      {}, {.init = [&] { app.Initialize(); },
           .frame =
               [&] {
                 if (woken.load()) {
                   const auto now = Clock::now();
                   const double wall = std::chrono::duration<double>(now - rest_start).count();
                   figures = IdleFigures{.core_percent = 100.0 * (ProcessCpuSeconds() - cpu_start) / wall,
                                         .frames = static_cast<double>(platform::FrameCount() - frame_start),
                                         .wake_ms = 1e3 * std::chrono::duration<double>(now - wake_time).count()};
                   platform::Quit();
                   return;
                 }
                 app.Frame();
                 if (settled) return;
                 App::Impl& impl = app.Internals();
                 if (impl.gui.IsSettled() && !impl.IsBusy() && ++settled_frames == kSettledFrames) {
                   settled = true;
                   waker = std::thread([&] {
                     std::this_thread::sleep_for(std::chrono::duration<double>(kGraceSeconds));
                     rest_start = Clock::now();
                     cpu_start = ProcessCpuSeconds();
                     frame_start = platform::FrameCount();
                     std::this_thread::sleep_for(std::chrono::duration<double>(kRestSeconds));
                     wake_time = Clock::now();
                     woken = true;
                     platform::WakeUp();
                   });
                   return;
                 }
                 // Until the rest begins, frames follow each other.
                 platform::RestAfterFrame(0);
               },
           .event = [&](const platform::WindowEvent& event) { app.OnEvent(event); },
           .cleanup = [&] { app.Cleanup(); }});
  if (waker.joinable()) waker.join();
  if (!run) return std::nullopt;
  return figures;
}

void BM_IdleWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const auto shown = static_cast<ShownModel>(state.range(0));
  const std::filesystem::path folder = BenchFolder();
  std::filesystem::create_directories(folder);
  AppOptions options;
  options.app_data = folder / "data";
  if (shown != ShownModel::kEmpty) {
    options.model_path = folder / "grid.qrvl";
    auto bytes = model::project::EncodeProject(shown == ShownModel::kPlanarGrid
                                                   ? model::bench::BuildPlanarGrid(kPlanarSquares, kPlanarSquares)
                                                   : bench_fixtures::WavyGrid(),
                                               std::nullopt);
    if (!bytes || !model::project::WriteProjectFile(options.model_path, *bytes)) {
      state.SkipWithError("the grid could not be written");
      return;
    }
  }
  // The Welcome screen would stay open over an empty model; the user who left the program alone has closed it.
  setenv("QUARVEL_WELCOME", "off", 1);
  IdleFigures total;
  for (auto _ : state) {
    auto figures = MeasureIdleWindow(options);
    if (!figures) {
      state.SkipWithError("the window did not run to its end");
      break;
    }
    state.SetIterationTime(kRestSeconds);
    total.core_percent += figures->core_percent;
    total.frames += figures->frames;
    total.wake_ms += figures->wake_ms;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["idle_core_percent"] = total.core_percent / runs;
  state.counters["goal_core_percent"] = kGoalCorePercent;
  state.counters["frames_while_idle"] = total.frames / runs;
  state.counters["wake_to_frame_ms"] = total.wake_ms / runs;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IdleWindow)
    ->Arg(static_cast<int>(ShownModel::kEmpty))
    ->Arg(static_cast<int>(ShownModel::kPlanarGrid))
    ->Arg(static_cast<int>(ShownModel::kWavyGrid))
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace app
