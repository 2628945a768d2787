// One pointer move's inference on a planar grid of 223 x 223 unit squares (99,904 edges, 49,729 faces) seen from
// above: with the pointer over the grid, where about a hundred edges lie within the 8-pixel aperture, and over
// the empty space beside it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "../model/PlanarGrid.h"
#include "detail/QueryScene.h"
#include "detail/ScreenSquare.h"
#include "viewport/InputPoint.h"
#include "viewport/Projection.h"
#include "viewport/View.h"

namespace viewport::bench {
namespace {

constexpr int kSquares = 223;

struct GridView {
  model::Model model = model::bench::BuildPlanarGrid(kSquares, kSquares);
  View view;
  model::InstancePath root = *model::InstancePath::Root(model);

  GridView() {
    // About 2.26 pixels per unit: a 16-pixel aperture spans some seven squares each way.
    const double center = kSquares / 2.0;
    view.GetCamera() = camera::Camera::MakeCamera({center, center, 427}, {center, center, 0}, {0, 1, 0}, true, 45);
    view.SetViewportSize({1000, 800}, {1000, 800}, 1);
    auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
    if (!scene) std::abort();
    view.InstallQueries(std::move(*scene));
    view.SetActivePath(root);
  }
};

GridView& Grid() {
  static GridView grid;
  return grid;
}

void PickAt(benchmark::State& state, cgmath::Point2<float> pointer) {
  GridView& grid = Grid();
  const auto scene = grid.view.Bind(grid.root);
  if (!scene) std::abort();
  const auto projection = Projection::Create(grid.view.GetCamera(), grid.view.GetSize());
  if (!projection) std::abort();
  const detail::ScreenSquare aperture{&*projection, pointer, 8.01f};
  state.counters["edges_in_aperture"] = static_cast<double>((*scene)->edge_index.QueryScreenSquare(aperture).size());
  InputPoint point;
  for (auto _ : state) {
    if (!point.Pick(grid.view, grid.root, pointer)) std::abort();
    benchmark::DoNotOptimize(point.Position());
  }
  state.SetLabel(std::string(point.Label()));
}

void BM_InferenceOverDenseGrid(benchmark::State& state) {
  PickAt(state, {503, 397});
}
BENCHMARK(BM_InferenceOverDenseGrid)->Unit(benchmark::kMicrosecond);

void BM_InferenceOverEmptySpace(benchmark::State& state) {
  PickAt(state, {950, 100});
}
BENCHMARK(BM_InferenceOverEmptySpace)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace viewport::bench
