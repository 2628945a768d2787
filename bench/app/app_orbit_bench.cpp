// One frame of orbiting a 317 x 317 grid (100,489 faces) as the App draws it at 960 x 640 with 4x multisampling on
// the headless device (and at 1 sample beside it): the session's update after the camera moved, its frame, the shadow
// pass and the view, waited for by reading the image back. The interface is left out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "GridProject.h"
#include "app/RendererPresenter.h"
#include "app/SnapshotCapture.h"
#include "application/DocumentSession.h"
#include "application/SessionFrame.h"
#include "gfx/Device.h"
#include "gfx/HeadlessContext.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"

namespace app {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSquares = bench_app::kGridSquares;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "orbit benchmark: %s\n", what.c_str());
  std::abort();
}

void BM_OrbitGridFrame(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  auto context = gfx::HeadlessContext::Create();
  if (!context) Fail(context.error());
  if (auto setup = gfx::Setup({.environment = {.sample_count = samples}}); !setup) Fail(setup.error());
  {
    render::Renderer renderer;
    if (auto initialized = renderer.Initialize(samples); !initialized) Fail(initialized.error().message);
    RendererPresenter presenter(renderer);
    application::DocumentSession session(presenter);
    if (!session.Initialize()) Fail("session start-up");
    const auto written = bench_app::WriteGridProject("orbit-grid");
    if (!written) Fail(written.error());
    const std::filesystem::path& project = *written;
    if (!session.OpenDocument(project)) Fail("open refused");
    while (session.IsBusy()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      session.Update(kWidth, kHeight, 1.0f);
    }
    if (session.GetLoadState() != application::LoadState::kLoaded) Fail("load failed");
    render::SnapshotTarget target;
    if (auto created = target.Create(kWidth, kHeight, samples); !created) Fail(created.error());

    const cgmath::Point3<double> centre{kSquares / 2.0, kSquares / 2.0, 0};
    double angle = 0;
    for (auto _ : state) {
      angle += 0.05;
      const cgmath::Point3<double> eye{centre.x + 300 * std::cos(angle), centre.y + 300 * std::sin(angle), 180};
      if (!session.SetCamera(camera::Camera::MakeCamera(eye, centre, {0, 0, 1}, true, 35))) Fail("camera refused");
      session.Update(kWidth, kHeight, 1.0f);
      const application::SessionFrame frame = session.BuildFrame();
      renderer.RenderShadowMap(frame.viewport);
      target.BeginPass(ViewPassAction());
      renderer.DrawView(frame.viewport);
      gfx::EndPass();
      if (!target.ReadPixels()) Fail("read-back");
    }
    session.Shutdown();
    renderer.Shutdown();
    std::filesystem::remove(project);
  }
  gfx::Shutdown();
}
BENCHMARK(BM_OrbitGridFrame)
    ->ArgName("samples")
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

}  // namespace
}  // namespace app
