// One frame of orbiting a 317 x 317 grid (100,489 faces) as the App draws it at 960 x 640 with 4x multisampling on
// the headless device (and at 1 sample beside it): the session's update after the camera moved, its frame, the shadow
// pass and the view, waited for by reading the image back. The interface is left out. With "recording" 1 a session
// recording at 30 fps takes the frames that fall due, as the automation bridge hands them over, so the frame time
// shows what recording costs the application thread while the writers encode.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GridProject.h"
#include "app/RendererPresenter.h"
#include "app/SnapshotCapture.h"
#include "application/session/DocumentSession.h"
#include "application/session/SessionFrame.h"
#include "gfx/Device.h"
#include "gfx/HeadlessContext.h"
#include "mcp/Recording.h"
#include "mcp/Runtime.h"
#include "render/ImageFiles.h"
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

// Hands the frame's pixels to the recording when one is due, to be encoded on its writers.
void RecordFrame(mcp::Recording& recording, std::vector<uint8_t> pixels, uint64_t frame) {
  const int64_t now = mcp::SteadyMilliseconds();
  if (!recording.FrameDue(now)) return;
  const uint64_t bytes = pixels.size();
  auto owned = std::make_shared<std::vector<uint8_t>>(std::move(pixels));
  mcp::Recording::Encoder encoder = [owned] {
    return render::EncodePng({.width = kWidth, .height = kHeight, .pixels = std::move(*owned)});
  };
  if (auto queued = recording.CaptureWithEncoder(std::move(encoder), bytes, frame, {}, now); !queued) {
    Fail(queued.error());
  }
}

// Peak resident memory of the process so far, in MiB.
double PeakResidentMib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OrbitGridFrame(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  const bool recording_on = state.range(1) != 0;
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

    mcp::Recording recording;
    const std::filesystem::path takes =
        std::filesystem::temp_directory_path() / ("quarvel-orbit-recording-" + std::to_string(::getpid()));
    if (recording_on) {
      mcp::ToolRequest start;
      start.output_directory = takes.string();
      start.fps = 30;
      if (auto started =
              recording.Start(start, {kWidth, kHeight}, session.GetCamera(), false, "bench", mcp::SteadyMilliseconds());
          !started) {
        Fail(started.error());
      }
    }

    const cgmath::Point3<double> centre{kSquares / 2.0, kSquares / 2.0, 0};
    double angle = 0;
    uint64_t frame_number = 0;
    const auto began = std::chrono::steady_clock::now();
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
      auto pixels = target.ReadPixels();
      if (!pixels) Fail("read-back");
      if (recording_on) RecordFrame(recording, std::move(*pixels), frame_number);
      ++frame_number;
    }
    if (recording_on) {
      const uint64_t frames = recording.GetStatus(mcp::SteadyMilliseconds()).frames;
      if (auto stopped = recording.Stop(mcp::SteadyMilliseconds()); !stopped) Fail(stopped.error());
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      state.counters["frames_written_per_s"] = static_cast<double>(frames) / seconds;
      std::filesystem::remove_all(takes);
    }
    state.counters["peak_rss_mib"] = PeakResidentMib();
    session.Shutdown();
    renderer.Shutdown();
    std::filesystem::remove(project);
  }
  gfx::Shutdown();
}
BENCHMARK(BM_OrbitGridFrame)
    ->ArgNames({"samples", "recording"})
    ->Args({4, 0})
    ->Args({1, 0})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    // About 30 s of orbit at the recorded rate.
    ->Iterations(900);

}  // namespace
}  // namespace app
