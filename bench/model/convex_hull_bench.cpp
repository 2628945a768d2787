// Convex hull vertices of large point sets: a ball whose points are mostly inside, a wavy sheet whose points all lie
// close to its hull, and a sphere's latitude-longitude grid whose every point is a corner, as after a boolean of
// two spheres.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/detail/ConvexHull.h"

namespace {

using HullPoint = cgmath::Point3<double>;

std::vector<HullPoint> BallPoints(int count) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(-1, 1);
  std::vector<HullPoint> points;
  while (static_cast<int>(points.size()) < count) {
    const HullPoint p{coordinate(random), coordinate(random), coordinate(random)};
    if (cgmath::Length(cgmath::AsVector(p)) <= 1) points.push_back(p);
  }
  return points;
}

// The vertices of a side by side grid over [-1, 1]^2 at z = 0.05 sin 6x cos 6y.
std::vector<HullPoint> WavySheetPoints(int side) {
  std::vector<HullPoint> points;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const double x = -1 + 2.0 * column / (side - 1);
      const double y = -1 + 2.0 * row / (side - 1);
      points.push_back({x, y, 0.05 * std::sin(6 * x) * std::cos(6 * y)});
    }
  }
  return points;
}

// A sphere of radius 1 in `rings` rings of `rings` * 2 points each, with its two poles.
std::vector<HullPoint> SpherePoints(int rings) {
  std::vector<HullPoint> points{{0, 0, 1}, {0, 0, -1}};
  for (int ring = 1; ring <= rings; ++ring) {
    const double polar = M_PI * ring / (rings + 1);
    for (int step = 0; step < 2 * rings; ++step) {
      const double azimuth = M_PI * step / rings;
      points.push_back({std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)});
    }
  }
  return points;
}

void BM_ConvexHullOfBall(benchmark::State& state) {
  const std::vector<HullPoint> points = BallPoints(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(model::detail::ConvexHullPoints(points));
}
BENCHMARK(BM_ConvexHullOfBall)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ConvexHullOfWavySheet(benchmark::State& state) {
  const std::vector<HullPoint> points = WavySheetPoints(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(model::detail::ConvexHullPoints(points));
}
BENCHMARK(BM_ConvexHullOfWavySheet)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

void BM_ConvexHullOfSphere(benchmark::State& state) {
  const std::vector<HullPoint> points = SpherePoints(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(model::detail::ConvexHullPoints(points));
  state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_ConvexHullOfSphere)->Arg(70)->Arg(220)->Unit(benchmark::kMillisecond);
