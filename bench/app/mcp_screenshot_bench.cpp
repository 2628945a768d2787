// A viewport screenshot of the 100,489-face grid at 1280 x 800 asked of the running program over the automation
// protocol (under a virtual X server), against the same picture made in this process the way --snapshot-viewport
// makes it: render, read back, encode the PNG and write it. Both are timed in one run, median of 10 each, and the
// ratio is reported beside the goal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GridProject.h"
#include "McpChild.h"
#include "app/QueuedSnapshot.h"
#include "app/RendererPresenter.h"
#include "app/SnapshotCapture.h"
#include "application/session/DocumentSession.h"
#include "application/session/SessionFrame.h"
#include "gfx/Device.h"
#include "gfx/HeadlessContext.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kShots = 10;
constexpr double kGoalRatio = 1.2;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median milliseconds of the in-process snapshot, or the reason it could not be made.
std::expected<double, std::string> InProcessMedian(const std::filesystem::path& project,
                                                   const std::filesystem::path& image) {
  auto context = gfx::HeadlessContext::Create();
  if (!context) return std::unexpected(context.error());
  if (auto setup = gfx::Setup({.environment = {.sample_count = 4}}); !setup) return std::unexpected(setup.error());
  std::vector<double> times;
  {
    render::Renderer renderer;
    if (auto initialized = renderer.Initialize(4); !initialized) return std::unexpected(initialized.error().message);
    RendererPresenter presenter(renderer);
    application::DocumentSession session(presenter);
    if (!session.Initialize() || !session.OpenDocument(project)) return std::unexpected("the grid did not open");
    while (session.IsBusy()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      session.Update(kWidth, kHeight, 1.0f);
    }
    session.Update(kWidth, kHeight, 1.0f);
    const application::SessionFrame frame = session.BuildFrame();
    for (int shot = 0; shot < kShots; ++shot) {
      const auto start = Clock::now();
      render::SnapshotTarget target;
      if (auto rendered = RenderSnapshot(renderer, target, frame.viewport, std::nullopt, {}); !rendered) {
        return std::unexpected(rendered.error());
      }
      if (auto written = WriteSnapshot(target, QueuedSnapshot{.path = image}); !written) {
        return std::unexpected(written.error());
      }
      times.push_back(MillisecondsSince(start));
    }
    session.Shutdown();
    renderer.Shutdown();
  }
  gfx::Shutdown();
  return bench_mcp::Percentile(times, 0.5);
}

// Median milliseconds of the screenshot call answered by the program, from the line sent to the answer read.
std::expected<double, std::string> McpMedian(const std::filesystem::path& project, const std::filesystem::path& image,
                                             const std::filesystem::path& data) {
  auto child = bench_mcp::McpChild::Start("--mcp=input", data, {project.string()});
  if (!child || !child->Initialize()) return std::unexpected("the program did not answer");
  const std::string size = "{\"width\":" + std::to_string(kWidth) + ",\"height\":" + std::to_string(kHeight) +
                           ",\"includeInterface\":false}";
  if (!child->Send(bench_mcp::ToolCall(1, "capture_configure", size)) || !child->ReadLine()) {
    return std::unexpected("capture_configure was not answered");
  }
  std::vector<double> times;
  // The first shots wait for the grid to load and its meshes to reach the GPU.
  for (int id = 2; id < 2 + 3 + kShots; ++id) {
    const auto start = Clock::now();
    const std::string call = bench_mcp::ToolCall(id, "screenshot", "{\"path\":\"" + image.string() + "\"}");
    if (!child->Send(call)) return std::unexpected("the program stopped reading");
    const auto answer = child->ReadLine();
    if (!answer || answer->find("savedPath") == std::string::npos) {
      return std::unexpected("a screenshot failed: " + answer.value_or("no answer"));
    }
    if (id >= 5) times.push_back(MillisecondsSince(start));
  }
  return bench_mcp::Percentile(times, 0.5);
}

void BM_ScreenshotAgainstSnapshot(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const auto project = bench_app::WriteGridProject("screenshot-grid");
  if (!project) {
    state.SkipWithError(project.error().c_str());
    return;
  }
  const std::filesystem::path folder = project->parent_path() / (project->stem().string() + "-files");
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    const auto in_process = InProcessMedian(*project, folder / "snapshot.png");
    const auto served = McpMedian(*project, folder / "screenshot.png", folder / "data");
    if (!in_process || !served) {
      state.SkipWithError((in_process ? served.error() : in_process.error()).c_str());
      break;
    }
    state.SetIterationTime(*served / 1000.0);
    state.counters["snapshot_median_ms"] = *in_process;
    state.counters["screenshot_median_ms"] = *served;
    state.counters["ratio"] = *served / *in_process;
    state.counters["goal_ratio"] = kGoalRatio;
  }
  std::filesystem::remove_all(folder);
  std::filesystem::remove(*project);
}
BENCHMARK(BM_ScreenshotAgainstSnapshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace app
