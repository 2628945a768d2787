// The Line tool following the pointer over a planar grid of 317 x 317 squares (100,489 faces) with a chain started:
// each pointer move goes through the session's viewport event handling, then the frame is built, which has the
// tool draw its preview. 2,000 scripted positions sweep over dense geometry and the empty space beside it; the
// counters give the 50th and 95th percentiles of one move and its frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../model/PlanarGrid.h"
#include "SessionBenchSupport.h"
#include "application/presentation/PresentationState.h"
#include "application/scenes/ScenePresenter.h"
#include "application/session/DocumentSession.h"
#include "application/session/SessionFrame.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace application::bench {
namespace {

constexpr int kSquares = 317;
constexpr int kMoves = 2000;
constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1000;

void Send(DocumentSession& session, ViewportEventKind kind, cgmath::Point2<float> at,
          MouseButton button = MouseButton::kNone) {
  session.HandleViewportEvent(ViewportEvent{kind, at, 0, 0, button}, 0, kWidth, kHeight, 1.0f);
}

void BM_LineToolPointerMoveOnGrid(benchmark::State& state) {
  const auto project =
      std::filesystem::temp_directory_path() / ("quarvel-line-grid-" + std::to_string(::getpid()) + ".qrvl");
  {
    auto bytes = model::project::EncodeProject(model::bench::BuildPlanarGrid(kSquares, kSquares), std::nullopt);
    if (!bytes || !model::project::WriteProjectFile(project, *bytes)) Fail("project");
  }
  TakingPresenter presenter;
  DocumentSession session(presenter);
  if (!session.Initialize()) Fail("start-up");
  session.Update(kWidth, kHeight, 1.0f);
  if (!session.OpenDocument(project)) Fail("open");
  while (session.IsBusy()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session.Update(kWidth, kHeight, 1.0f);
  }
  std::filesystem::remove(project);
  // Half the grid fills the view, the other half of the view is empty space.
  const camera::Camera camera =
      camera::Camera::MakeCamera({kSquares, kSquares / 2.0, 120}, {kSquares, kSquares / 2.0, 0}, {0, 1, 0}, true, 45);
  if (!session.SetCamera(camera) || !session.Apply(SelectToolAction{tools::ToolKind::kLine})) Fail("line tool");
  const cgmath::Point2<float> start{kWidth * 0.3f, kHeight * 0.5f};
  Send(session, ViewportEventKind::kPointerMove, start);
  Send(session, ViewportEventKind::kButtonDown, start, MouseButton::kLeft);
  Send(session, ViewportEventKind::kButtonUp, start, MouseButton::kLeft);

  std::vector<double> seconds;
  seconds.reserve(kMoves);
  for (auto _ : state) {
    for (int move = 0; move < kMoves; ++move) {
      // A sweep left to right and back, rising slowly, so the aperture meets dense edges and empty space.
      const float phase = static_cast<float>(move) / kMoves;
      const float x = kWidth * (0.05f + 0.9f * std::abs(std::sin(phase * 6.2831853f * 3)));
      const float y = kHeight * (0.1f + 0.8f * phase);
      const auto begin = std::chrono::steady_clock::now();
      Send(session, ViewportEventKind::kPointerMove, {x, y});
      benchmark::DoNotOptimize(session.BuildFrame());
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
  }
  // The chain must still be open and following the pointer, or nothing was measured.
  if (session.BuildPresentation().tool_heading != "Line: Click the end point.") Fail("the chain ended");
  std::ranges::sort(seconds);
  state.counters["p50_ms"] = seconds[seconds.size() / 2] * 1e3;
  state.counters["p95_ms"] = seconds[seconds.size() * 95 / 100] * 1e3;
  state.counters["max_ms"] = seconds.back() * 1e3;
}
BENCHMARK(BM_LineToolPointerMoveOnGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace application::bench
