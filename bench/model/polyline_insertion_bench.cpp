// One long polyline drawn segment after segment in one operation, as one addEdges call or one Line stroke draws
// it: a zig-zag in an empty plane, a zig-zag across a strip of square faces whose every segment crosses the
// strip's middle line and splits the face it closes off, and a zig-zag over one large face that it enters and
// leaves once, splitting it in two. Time per point should not grow with the point count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "PlanarGrid.h"

namespace model::bench {
namespace {

using Point3 = cgmath::Point3<double>;

void Require(bool ok) {
  if (!ok) std::abort();
}

// Draws the polyline through `points` into the model's root in one operation and commits it.
void DrawPolyline(Model& model, const std::vector<Point3>& points, const FaceFill& fill) {
  auto operation = model.BeginOperation("Polyline");
  Require(operation.has_value());
  const Entities root = model.GetRootEntities();
  for (size_t i = 1; i < points.size(); ++i) {
    Require(root.AddEdge(*operation, points[i - 1], points[i], std::nullopt, fill).has_value());
  }
  Require(operation->Commit().has_value());
}

void RecordPerPoint(benchmark::State& state, size_t points) {
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Points 1 apart along x, alternating between y = 0 and y = 1.
std::vector<Point3> ZigZag(size_t count) {
  std::vector<Point3> points;
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) points.push_back({double(i), double(i % 2), 0});
  return points;
}

void BM_PolylineInEmptyPlane(benchmark::State& state) {
  const std::vector<Point3> points = ZigZag(static_cast<size_t>(state.range(0)));
  const FaceFill fill{.fill = state.range(1) != 0};
  for (auto _ : state) {
    state.PauseTiming();
    Model model;
    state.ResumeTiming();
    DrawPolyline(model, points, fill);
  }
  RecordPerPoint(state, points.size());
}
BENCHMARK(BM_PolylineInEmptyPlane)
    ->ArgNames({"points", "fill"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({20000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Points 0.3 apart along x, alternating between the middle of the strip's lower and upper row of unit squares.
std::vector<Point3> ZigZagAcrossStrip(size_t count) {
  std::vector<Point3> points;
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) points.push_back({0.1 + 0.3 * double(i), i % 2 == 0 ? 0.5 : 1.5, 0});
  return points;
}

void BM_PolylineAcrossFaces(benchmark::State& state) {
  const std::vector<Point3> points = ZigZagAcrossStrip(static_cast<size_t>(state.range(0)));
  const int columns = static_cast<int>(0.3 * static_cast<double>(points.size())) + 2;
  const FaceFill fill{.fill = state.range(1) != 0};
  for (auto _ : state) {
    state.PauseTiming();
    Model model = BuildPlanarGrid(columns, 2);
    state.ResumeTiming();
    DrawPolyline(model, points, fill);
  }
  RecordPerPoint(state, points.size());
}
BENCHMARK(BM_PolylineAcrossFaces)
    ->ArgNames({"points", "fill"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({20000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The zig-zag of BM_PolylineInEmptyPlane lifted to y = 1..2 over one square face of side `points`, from just left
// of the face to just right of it.
void BM_PolylineOverOneFace(benchmark::State& state) {
  std::vector<Point3> points = ZigZag(static_cast<size_t>(state.range(0)));
  for (Point3& point : points) point.y += 1;
  points.front().x = -1;
  points.back().x += 1;
  const int side = static_cast<int>(points.size());
  const FaceFill fill{.fill = state.range(1) != 0};
  for (auto _ : state) {
    state.PauseTiming();
    Model model;
    {
      auto operation = model.BeginOperation("Square");
      Require(operation.has_value());
      const Entities root = model.GetRootEntities();
      const Point3 corners[] = {{0, 0, 0}, {double(side), 0, 0}, {double(side), 3, 0}, {0, 3, 0}};
      for (size_t i = 0; i < 4; ++i) {
        Require(root.AddEdge(*operation, corners[i], corners[(i + 1) % 4], std::nullopt, FaceFill{.fill = true})
                    .has_value());
      }
      Require(operation->Commit().has_value());
    }
    state.ResumeTiming();
    DrawPolyline(model, points, fill);
  }
  RecordPerPoint(state, points.size());
}
BENCHMARK(BM_PolylineOverOneFace)
    ->ArgNames({"points", "fill"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({20000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::bench
