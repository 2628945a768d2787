// Speed of polygon triangulation: a 10,000-point circle with 40 round holes, a 1,000-point comb, and the fallbacks for
// degenerate input on 10,000 points scattered over a 4 by 4 grid (a ring crossing and retracing itself everywhere);
// and what asking a run's stop between its steps costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "foundation/geometry/Triangulate.h"
#include "foundation/parallel/StopToken.h"

namespace {

using geometry::Ring;

Ring Circle(int count, double radius, double center_x, double center_y) {
  Ring ring;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    ring.push_back({center_x + radius * std::cos(angle), center_y + radius * std::sin(angle)});
  }
  return ring;
}

// 6,000 points on the outer circle and 40 holes of 100 points in an 8 by 5 grid inside it.
std::vector<Ring> CircleWithHoles() {
  std::vector<Ring> rings{Circle(6000, 100, 0, 0)};
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 8; ++column) {
      rings.push_back(Circle(100, 4, -56 + 16 * column, -40 + 20 * row));
    }
  }
  return rings;
}

// 250 teeth, each one unit wide and nine high, one unit apart.
std::vector<Ring> Comb() {
  constexpr int kTeeth = 250;
  Ring ring{{0, 0}, {2.0 * kTeeth - 1, 0}};
  for (int k = kTeeth - 1; k >= 0; --k) {
    ring.push_back({2.0 * k + 1, 10});
    ring.push_back({2.0 * k, 10});
    if (k > 0) {
      ring.push_back({2.0 * k, 1});
      ring.push_back({2.0 * k - 1, 1});
    }
  }
  return {ring};
}

std::vector<Ring> Tangle() {
  Ring ring;
  uint32_t state = 1;
  for (int i = 0; i < 10000; ++i) {
    state = state * 1664525 + 1013904223;
    ring.push_back({static_cast<double>(state >> 30), static_cast<double>((state >> 28) & 3)});
  }
  return {ring};
}

void Triangulate(benchmark::State& state, const std::vector<Ring>& rings) {
  size_t points = 0;
  for (const Ring& ring : rings) points += ring.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(geometry::TriangulatePolygon(rings));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points));
}

void BM_TriangulateCircleWithHoles(benchmark::State& state) {
  Triangulate(state, CircleWithHoles());
}
BENCHMARK(BM_TriangulateCircleWithHoles)->Unit(benchmark::kMillisecond);

void BM_TriangulateComb(benchmark::State& state) {
  Triangulate(state, Comb());
}
BENCHMARK(BM_TriangulateComb)->Unit(benchmark::kMillisecond);

void BM_TriangulateTangle(benchmark::State& state) {
  Triangulate(state, Tangle());
}
BENCHMARK(BM_TriangulateTangle)->Unit(benchmark::kMillisecond);

// The comb (range(1) 0) or the circle with holes (1) triangulated by the call that asks the stop, under a token as a
// script run installs it (a deadline and an owner's poll asked every tick), against the plain call without one:
// range(0) 1 with the token.
void BM_TriangulateStopToken(benchmark::State& state) {
  const std::vector<Ring> rings = state.range(1) == 0 ? Comb() : CircleWithHoles();
  std::optional<parallel::StopToken> token;
  if (state.range(0) == 1) {
    token.emplace(parallel::StopTrips{.deadline = std::chrono::steady_clock::now() + std::chrono::hours(1),
                                      .owner_poll = [] { return false; }});
  }
  const parallel::StopScope scope(token ? &*token : nullptr);
  for (auto _ : state) {
    if (token) {
      benchmark::DoNotOptimize(geometry::TriangulatePolygonUnlessStopped(rings));
    } else {
      benchmark::DoNotOptimize(geometry::TriangulatePolygon(rings));
    }
  }
}
BENCHMARK(BM_TriangulateStopToken)
    ->ArgNames({"token", "shape"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
