// One long polyline drawn in one operation by one call, as one addEdges call draws it: a zig-zag in an empty plane, a
// zig-zag across a strip of square faces whose every segment crosses the strip's middle line and splits the face it
// closes off, and a zig-zag over one large face that it enters and leaves once, splitting it in two. Time per point
// should not grow with the point count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "PlanarGrid.h"

namespace model::bench {
namespace {

using Point3 = cgmath::Point3<double>;

void Require(bool ok) {
  if (!ok) std::abort();
}

// Draws the polyline through `points` into the model's root in one operation and one call, and commits it.
void DrawPolyline(Model& model, const std::vector<Point3>& points, const FaceFill& fill) {
  auto operation = model.BeginOperation("Polyline");
  Require(operation.has_value());
  Require(model.GetRootEntities().AddEdges(*operation, points, std::nullopt, fill).has_value());
  Require(operation->Commit().has_value());
}

// Times drawing `points` into the model `setup` makes untimed, with the Line's fill when the second argument is 1.
void TimePolyline(benchmark::State& state, const std::vector<Point3>& points, const std::function<Model()>& setup) {
  const FaceFill fill{.fill = state.range(1) != 0};
  for (auto _ : state) {
    state.PauseTiming();
    Model model = setup();
    state.ResumeTiming();
    DrawPolyline(model, points, fill);
  }
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 1,000 to 100,000 points without fill, and 20,000 with it.
void PointCounts(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"points", "fill"})->Iterations(1)->Unit(benchmark::kMillisecond);
  for (const int64_t points : {1000, 10000, 20000, 100000}) bench->Args({points, 0});
  bench->Args({20000, 1});
}

// Points 1 apart along x, alternating between y = 0 and y = 1.
std::vector<Point3> ZigZag(size_t count) {
  std::vector<Point3> points;
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) points.push_back({double(i), double(i % 2), 0});
  return points;
}

void BM_PolylineInEmptyPlane(benchmark::State& state) {
  TimePolyline(state, ZigZag(static_cast<size_t>(state.range(0))), [] { return Model(); });
}
BENCHMARK(BM_PolylineInEmptyPlane)->Apply(PointCounts);

// Points 0.3 apart along x, alternating between the middle of the strip's lower and upper row of unit squares.
void BM_PolylineAcrossFaces(benchmark::State& state) {
  std::vector<Point3> points;
  for (int64_t i = 0; i < state.range(0); ++i) points.push_back({0.1 + 0.3 * double(i), i % 2 == 0 ? 0.5 : 1.5, 0});
  const int columns = static_cast<int>(0.3 * static_cast<double>(points.size())) + 2;
  TimePolyline(state, points, [&] { return BuildPlanarGrid(columns, 2); });
}
BENCHMARK(BM_PolylineAcrossFaces)->Apply(PointCounts);

// The zig-zag of BM_PolylineInEmptyPlane lifted to y = 1..2 over one face 3 wide and as long as the zig-zag, from
// just left of the face to just right of it.
void BM_PolylineOverOneFace(benchmark::State& state) {
  std::vector<Point3> points = ZigZag(static_cast<size_t>(state.range(0)));
  for (Point3& point : points) point.y += 1;
  points.front().x = -1;
  points.back().x += 1;
  const auto side = static_cast<double>(points.size());
  TimePolyline(state, points, [&] {
    Model model;
    const Point3 corners[] = {{0, 0, 0}, {side, 0, 0}, {side, 3, 0}, {0, 3, 0}};
    DrawPolyline(model, {corners[0], corners[1], corners[2], corners[3], corners[0]}, FaceFill{.fill = true});
    return model;
  });
}
BENCHMARK(BM_PolylineOverOneFace)->Apply(PointCounts);

// Points 1 apart along x on y = 0.
std::vector<Point3> StraightRun(size_t count) {
  std::vector<Point3> points;
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) points.push_back({double(i), 0, 0});
  return points;
}

// QUARVEL_BENCH_QUICK=1 runs the straight runs at two small sizes only: the test build runs them so, to show that
// both ways of drawing still succeed.
bool Quick() {
  const char* quick = std::getenv("QUARVEL_BENCH_QUICK");
  return quick != nullptr && std::string_view(quick) == "1";
}

// 1,000 to 20,000 points (200 and 400 when quick), straight (shape 1) or zig-zag (shape 0), as one call (calls 0)
// or as one two-point call per segment (calls 1).
void RunCounts(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"points", "straight", "two_point_calls"})->Iterations(1)->Unit(benchmark::kMillisecond);
  const std::vector<int64_t> counts =
      Quick() ? std::vector<int64_t>{200, 400} : std::vector<int64_t>{1000, 2000, 4000, 8000, 20000};
  for (const int64_t calls : {0, 1}) {
    for (const int64_t points : counts) {
      for (const int64_t straight : {0, 1}) bench->Args({points, straight, calls});
    }
  }
}

// Draws the points into an empty model in one operation: as one AddEdges call, or as one AddEdges call per
// segment, each continuing the line from the last.
void BM_StraightRunBesideZigZag(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  const std::vector<Point3> points = state.range(1) != 0 ? StraightRun(count) : ZigZag(count);
  const bool two_point_calls = state.range(2) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    Model model;
    state.ResumeTiming();
    if (!two_point_calls) {
      DrawPolyline(model, points, {});
      continue;
    }
    auto operation = model.BeginOperation("Segments");
    Require(operation.has_value());
    const Entities root = model.GetRootEntities();
    for (size_t i = 1; i < points.size(); ++i) {
      const Point3 segment[] = {points[i - 1], points[i]};
      Require(root.AddEdges(*operation, segment, std::nullopt, {}).has_value());
    }
    Require(operation->Commit().has_value());
  }
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StraightRunBesideZigZag)->Apply(RunCounts);

}  // namespace
}  // namespace model::bench
