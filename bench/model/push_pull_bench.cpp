// Push/pull as the tool drives it. Planning runs on every pointer move, so one plan of an inner square of a large
// planar grid must cost what the square's neighbourhood costs, not what the grid costs (goal: p95 at most 2 ms,
// with the press, preparation plus the zero plan, at most 33 ms). End to end, one pull of a triangle of the
// million-triangle wavy grid, applied and committed (goal: median at most 20 ms), beside the first pull after the
// model is opened, which also builds the face index.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PlanarGrid.h"
#include "WavyGrid.h"
#include "core/detail/ModelState.h"
#include "model/ExtrusionPlan.h"

namespace model::bench {
namespace {

constexpr int kGridSide = 316;
const cgmath::Affine3<double> kIdentity;

// The square at the middle of the grid.
Face MiddleSquare(const Model& model) {
  const std::vector<Face> faces = model.GetRootEntities().GetFaces();
  return faces[static_cast<size_t>((kGridSide / 2) * kGridSide + kGridSide / 2)];
}

double Percentile(std::vector<double> samples, double fraction) {
  std::ranges::sort(samples);
  return samples[static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

void BM_PushPullPlanPerPointerMove(benchmark::State& bench) {
  const Model model = BuildPlanarGrid(kGridSide, kGridSide);
  const Face square = MiddleSquare(model);
  auto preparation = square.PrepareExtrusion(kIdentity);
  if (!preparation) return bench.SkipWithError(preparation.error().message.c_str());
  std::vector<double> milliseconds;
  for (auto _ : bench) {
    for (int i = 0; i < 200; ++i) {
      const double distance = 0.01 + (2.0 - 0.01) * i / 199.0;
      const auto start = std::chrono::steady_clock::now();
      auto plan = PlanPreparedExtrusion(square, *preparation, distance);
      milliseconds.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (!plan) return bench.SkipWithError(plan.error().message.c_str());
      benchmark::DoNotOptimize(plan->GetPreview().polygons.size());
    }
  }
  bench.counters["p50_ms"] = Percentile(milliseconds, 0.50);
  bench.counters["p95_ms"] = Percentile(milliseconds, 0.95);
  bench.SetLabel(std::to_string(kGridSide * kGridSide) + " faces, 200 distances per iteration");
}
BENCHMARK(BM_PushPullPlanPerPointerMove)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PushPullPress(benchmark::State& bench) {
  const Model model = BuildPlanarGrid(kGridSide, kGridSide);
  const Face square = MiddleSquare(model);
  model.GetState()->GetFaceIndex(0);
  for (auto _ : bench) {
    auto preparation = square.PrepareExtrusion(kIdentity);
    if (!preparation) return bench.SkipWithError(preparation.error().message.c_str());
    auto plan = PlanPreparedExtrusion(square, *preparation, 0.0);
    if (!plan) return bench.SkipWithError(plan.error().message.c_str());
    benchmark::DoNotOptimize(plan->GetPreview().polygons.size());
  }
  bench.SetLabel(std::to_string(kGridSide * kGridSide) + " faces");
}
BENCHMARK(BM_PushPullPress)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The triangle whose corners' centre lies nearest the crest at (pi / 12, 0).
Face CrestTriangle(const Model& model) {
  const cgmath::Point3<double> crest{0.2618, 0.0, 0.05};
  std::optional<Face> nearest;
  double best = std::numeric_limits<double>::infinity();
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    const auto loop = face.LoopPolygons(kIdentity).front();
    cgmath::Vector3<double> sum{};
    for (const auto& p : loop) sum = sum + cgmath::AsVector(p);
    const double d = cgmath::Distance(cgmath::AsPoint(sum / static_cast<double>(loop.size())), crest);
    if (d < best) {
      best = d;
      nearest = face;
    }
  }
  return *nearest;
}

bool PullAndCommit(Model& model, const Face& face, benchmark::State& bench) {
  auto operation = model.BeginOperation("Extrude");
  if (!operation) return bench.SkipWithError(operation.error().message.c_str()), false;
  auto pulled = face.Extrude(*operation, 0.05, kIdentity);
  if (!pulled) return bench.SkipWithError(pulled.error().message.c_str()), false;
  if (!operation->Commit()) return bench.SkipWithError("commit failed"), false;
  return true;
}

void BM_PushPullWavyGridPull(benchmark::State& bench) {
  Model model = bench_fixtures::WavyGrid();
  const Face triangle = CrestTriangle(model);
  model.GetState()->GetFaceIndex(0);
  std::vector<double> milliseconds;
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    if (!PullAndCommit(model, triangle, bench)) return;
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    bench.PauseTiming();
    if (!model.Undo()) return bench.SkipWithError("undo failed");
    model.GetState()->GetFaceIndex(0);
    bench.ResumeTiming();
  }
  bench.counters["median_ms"] = Percentile(milliseconds, 0.5);
  bench.SetLabel("1,000,000 triangles, face index built");
}
BENCHMARK(BM_PushPullWavyGridPull)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The planning part of the pull alone: preparation and the plan, without publication and the commit. The first
// plan also builds the edge-use lookup the preparation asks, so the median shows what a plan costs after it.
void BM_PushPullWavyGridPlan(benchmark::State& bench) {
  const Model model = bench_fixtures::WavyGrid();
  const Face triangle = CrestTriangle(model);
  model.GetState()->GetFaceIndex(0);
  std::vector<double> milliseconds;
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    auto plan = triangle.PlanExtrusion(0.05, kIdentity);
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!plan) return bench.SkipWithError(plan.error().message.c_str());
    benchmark::DoNotOptimize(plan->GetPreview().polygons.size());
  }
  bench.counters["median_ms"] = Percentile(milliseconds, 0.5);
  bench.SetLabel("1,000,000 triangles, face index built");
}
BENCHMARK(BM_PushPullWavyGridPlan)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PushPullWavyGridFirstPull(benchmark::State& bench) {
  for (auto _ : bench) {
    bench.PauseTiming();
    Model model = bench_fixtures::WavyGrid();
    const Face triangle = CrestTriangle(model);
    bench.ResumeTiming();
    if (!PullAndCommit(model, triangle, bench)) return;
    bench.PauseTiming();
    model = Model();
    bench.ResumeTiming();
  }
  bench.SetLabel("1,000,000 triangles, first pull after opening");
}
BENCHMARK(BM_PushPullWavyGridFirstPull)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace model::bench
