// How long the program takes to show something: from creating the App to its first presented frame in a window
// (under a virtual X server), and a whole headless --snapshot-ui run from start to its PNG on disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/App.h"
#include "platform/Window.h"

namespace app {
namespace {

std::filesystem::path BenchFolder() {
  return std::filesystem::temp_directory_path() / ("quarvel_app_bench_" + std::to_string(::getpid()));
}

// From the App's creation to the end of the frame after the first one, which is when the first frame has been
// swapped to the screen; the run then ends.
void BM_StartupToFirstWindowFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const std::filesystem::path folder = BenchFolder();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> presented;
    AppOptions options;
    options.app_data = folder;
    App app(std::move(options));
    int frames = 0;
    auto run = platform::RunWindow({}, {.init = [&] { app.Initialize(); },
                                        .frame =
                                            [&] {
                                              if (++frames == 2) {
                                                presented = std::chrono::steady_clock::now();
                                                platform::Quit();
                                              }
                                              app.Frame();
                                            },
                                        .event = [&](const platform::WindowEvent& event) { app.OnEvent(event); },
                                        .cleanup = [&] { app.Cleanup(); }});
    if (!run || !presented) {
      state.SkipWithError(run ? "no frame was presented" : run.error().c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*presented - start).count());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartupToFirstWindowFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole program's work for `quarvel --snapshot-ui shot.png`, without the process start.
void BM_HeadlessSnapshotUiRun(benchmark::State& state) {
  const std::filesystem::path folder = BenchFolder();
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    AppOptions options;
    options.app_data = folder;
    options.snapshots = {{.path = folder / "shot.png", .kind = SnapshotKind::kWindow}};
    if (RunApp(std::move(options)) != 0 || !std::filesystem::exists(folder / "shot.png")) {
      state.SkipWithError("the snapshot run failed");
      break;
    }
    std::filesystem::remove(folder / "shot.png");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessSnapshotUiRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace app
