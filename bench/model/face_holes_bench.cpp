// The face hole check on a face whose round outer loop of many edges holds a grid of small square holes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/validation/detail/FaceHoles.h"
#include "model/ModelBuilder.h"

namespace {

using BenchPoint = cgmath::Point3<double>;

// Arguments are the outer loop's edge count and the holes along one side of the grid, so {10000,
// 32} checks 1,024 holes and {64, 100} checks 10,000.
void BM_CheckFaceHoles(benchmark::State& state) {
  const auto outer_points = static_cast<int>(state.range(0));
  const auto holes_per_side = static_cast<int>(state.range(1));
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const auto loop_through = [&](const std::vector<BenchPoint>& points) {
    std::vector<model::Vertex> vertices;
    for (const BenchPoint& p : points) vertices.push_back(builder.AddVertex(root, p));
    std::vector<model::EdgeUse> uses;
    for (size_t i = 0; i < vertices.size(); ++i) {
      // The modulo joins the last vertex back to the first, so n points give n edges and a closed
      // loop.
      const model::Edge edge =
          builder.AddEdge(root, vertices[i], vertices[(i + 1) % vertices.size()], std::nullopt, false, false, false);
      uses.push_back(builder.AddEdgeUse(root, edge, false));
    }
    return builder.AddLoop(root, uses);
  };
  std::vector<BenchPoint> circle;
  for (int i = 0; i < outer_points; ++i) {
    const double angle = 2 * std::numbers::pi * i / outer_points;
    circle.push_back({100 * std::cos(angle), 100 * std::sin(angle), 0});
  }
  std::vector<model::Loop> loops = {loop_through(circle)};
  // The pitch is 3.125 for 32 holes per side, and each square is half of it wide, so neighbours
  // never touch. The farthest corner, (-50, -50), lies about 70.7 from the centre, well inside the
  // circle of radius 100.
  const double step = 100.0 / holes_per_side;
  for (int row = 0; row < holes_per_side; ++row) {
    for (int column = 0; column < holes_per_side; ++column) {
      const double x = -50 + column * step;
      const double y = -50 + row * step;
      // The corners run clockwise, against the counter-clockwise circle.
      loops.push_back(
          loop_through({{x, y, 0}, {x, y + step / 2, 0}, {x + step / 2, y + step / 2, 0}, {x + step / 2, y, 0}}));
    }
  }
  const model::Face face = builder.AddFace(root, loops, std::nullopt, false, std::nullopt);
  const model::detail::ModelState& model_state = *root.GetState().lock();
  for (auto _ : state) {
    // A truthy result means the check failed, so the timings cover only holes that pass.
    if (model::detail::CheckFaceHoles(model_state, face.GetId(), 0, 1)) state.SkipWithError("the holes fail");
  }
}
BENCHMARK(BM_CheckFaceHoles)->Args({10000, 32})->Args({64, 100})->Unit(benchmark::kMillisecond);

}  // namespace
