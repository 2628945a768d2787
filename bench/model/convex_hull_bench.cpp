// Convex hull vertices of large point sets: a ball whose points are mostly inside, and a wavy sheet whose points
// all lie close to its hull.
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
