// The model validator over a whole planar grid, and over one small context of a model that holds the grid.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "PlanarGrid.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/ValidateModel.h"

namespace {

void BM_ValidateWholeGrid(benchmark::State& state) {
  const auto side = static_cast<int>(state.range(0));
  const model::Model grid = model::bench::BuildPlanarGrid(side, side);
  const model::detail::ModelState& model_state = *grid.GetState();
  for (auto _ : state) {
    if (model::detail::ValidateModel(model_state, 1)) state.SkipWithError("the grid does not validate");
  }
  state.counters["records"] = static_cast<double>(model_state.entities.Count());
}
BENCHMARK(BM_ValidateWholeGrid)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The root context alone is the grid, so this measures a partial validation that covers almost the whole store.
void BM_ValidateGridContext(benchmark::State& state) {
  const auto side = static_cast<int>(state.range(0));
  const model::Model grid = model::bench::BuildPlanarGrid(side, side);
  const std::vector<uint64_t> root = {0};
  for (auto _ : state) {
    if (model::detail::ValidateEntities(*grid.GetState(), root, 1)) state.SkipWithError("the grid does not validate");
  }
}
BENCHMARK(BM_ValidateGridContext)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
