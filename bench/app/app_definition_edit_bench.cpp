// The user's whole edit path on models of many component instances, as the App meets it at 960 x 640 with 4x
// multisampling on the headless device: the edit, the session's update that uploads the changed scene to the
// renderer, and the next frame (shadow pass and view) waited for by reading its image back. Measured beside 10,000
// placements of one square component, in the root or in 100 groups: an edit inside the square's definition, which
// changes every placement's geometry, and a one-edge edit in the root, which leaves the placements as they were.
// The counters split the median iteration into the edit with the session's update (the upload included) and the
// frame's drawing, and give the median upload of the edited scene and the upload of the opened model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PlacedSquares.h"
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

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSamples = 4;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// The renderer's presenter, keeping how long each upload took.
class TimedPresenter final : public application::ScenePresenter {
 public:
  explicit TimedPresenter(render::Renderer& renderer) : presenter_(renderer) {}
  std::expected<void, std::string> PresentScene(const drawing::RenderScene& scene) override {
    const auto start = std::chrono::steady_clock::now();
    auto presented = presenter_.PresentScene(scene);
    uploads_ms.push_back(MillisecondsSince(start));
    return presented;
  }
  void PreloadMeshes(std::span<const std::shared_ptr<const drawing::MeshResource>> meshes) override {
    presenter_.PreloadMeshes(meshes);
  }

  std::vector<double> uploads_ms;

 private:
  RendererPresenter presenter_;
};

// A headless renderer and a session presenting to it, with the placed squares opened and in view.
struct RenderedSession {
  RenderedSession(int instances, int groups)
      : project(application::bench::BuildPlacedSquares(instances, groups),
                "quarvel-rendered-squares-" + std::to_string(instances) + "-" + std::to_string(groups)) {
    if (auto initialized = renderer.Initialize(kSamples); !initialized) application::bench::Fail("renderer");
    if (!session.Initialize()) application::bench::Fail("session start-up");
    application::bench::Open(session, project.Path());
    // The whole field of squares from above one corner.
    if (!session.SetCamera(camera::Camera::MakeCamera({270, -100, 190}, {100, 134, 0}, {0, 0, 1}, true, 35))) {
      application::bench::Fail("camera refused");
    }
    if (auto created = target.Create(kWidth, kHeight, kSamples); !created) application::bench::Fail(created.error());
    Frame();
  }
  ~RenderedSession() {
    session.Shutdown();
    renderer.Shutdown();
  }
  RenderedSession(const RenderedSession&) = delete;
  RenderedSession& operator=(const RenderedSession&) = delete;

  // The session's update and the frame it shows, until its pixels are back.
  void Frame() {
    session.Update(kWidth, kHeight, 1.0f);
    Draw();
  }
  void Draw() {
    const application::SessionFrame frame = session.BuildFrame();
    renderer.RenderShadowMap(frame.viewport);
    target.BeginPass(ViewPassAction());
    renderer.DrawView(frame.viewport);
    gfx::EndPass();
    if (auto pixels = target.ReadPixels(); !pixels) application::bench::Fail("read-back");
  }

  application::bench::TemporaryProject project;
  render::Renderer renderer;
  TimedPresenter presenter{renderer};
  application::DocumentSession session{presenter};
  render::SnapshotTarget target;
};

// Times `edit` and the frame that shows it, once per iteration.
template <typename Edit>
void TimeEditFrames(benchmark::State& state, const Edit& edit) {
  auto context = gfx::HeadlessContext::Create();
  if (!context) application::bench::Fail(context.error());
  if (auto setup = gfx::Setup({.environment = {.sample_count = kSamples}}); !setup) {
    application::bench::Fail(setup.error());
  }
  {
    RenderedSession rendered(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (rendered.presenter.uploads_ms.empty()) application::bench::Fail("nothing uploaded");
    state.counters["open_upload_ms"] = std::ranges::max(rendered.presenter.uploads_ms);
    rendered.presenter.uploads_ms.clear();
    model::Model& model = rendered.session.GetModel();
    int iteration = 0;
    std::vector<double> updates_ms;
    std::vector<double> draws_ms;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      edit(model, ++iteration);
      rendered.session.Update(kWidth, kHeight, 1.0f);
      updates_ms.push_back(MillisecondsSince(start));
      const auto drawn = std::chrono::steady_clock::now();
      rendered.Draw();
      draws_ms.push_back(MillisecondsSince(drawn));
    }
    if (!rendered.session.IsDocumentEditable()) application::bench::Fail("the scene fell behind");
    state.counters["edit_to_upload_ms"] = Median(std::move(updates_ms));
    state.counters["draw_ms"] = Median(std::move(draws_ms));
    state.counters["upload_ms"] = Median(rendered.presenter.uploads_ms);
    state.counters["uploads"] = benchmark::Counter(static_cast<double>(rendered.presenter.uploads_ms.size()),
                                                   benchmark::Counter::kAvgIterations);
  }
  gfx::Shutdown();
}

// Ten thousand placements in the root and in 100 groups; twenty edits, each to its frame.
void BesideTenThousandPlacements(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"instances", "groups"})
      ->Args({10'000, 0})
      ->Args({10'000, 100})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(20);
}

// A free edge above the square in its definition per iteration: every placement's geometry changes. Twenty edges keep
// the square as small as the renderer bakes (64 edge points).
void BM_DefinitionEditFrame(benchmark::State& state) {
  std::optional<model::Entities> definition;
  TimeEditFrames(state, [&](model::Model& model, int edit) {
    if (!definition) definition = application::bench::SquareDefinition(model);
    application::bench::AddDefinitionEdge(model, *definition, edit);
  });
}
BENCHMARK(BM_DefinitionEditFrame)->Apply(BesideTenThousandPlacements);

// One diagonal in the root grid per iteration: the placements stay as they were.
void BM_RootEdgeEditFrame(benchmark::State& state) {
  int square = 0;
  TimeEditFrames(state, [&](model::Model& model, int) {
    model::bench::SplitGridSquare(model, model.GetRootEntities(), application::bench::kRootGridSquares, square);
    square = (square + 7) % (application::bench::kRootGridSquares * application::bench::kRootGridSquares);
  });
}
BENCHMARK(BM_RootEdgeEditFrame)->Apply(BesideTenThousandPlacements);

}  // namespace
}  // namespace app
