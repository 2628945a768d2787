// Exploding a component instance whose definition holds about 100,000 faces (a planar grid with its edges) into a
// root where the geometry meets nothing, undoing it between rounds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "PlanarGrid.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace model::bench {
namespace {

// Times opening the operation and the explode itself, with the model built once before the loop
// and shared by the rounds.
void BM_ExplodeGridComponent(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  ModelBuilder builder;
  const ComponentDefinition grid = builder.AddComponentDefinition("Grid", PlanarGridCapacity(side, side));
  AddPlanarGrid(builder, grid.GetEntities(), side, side);
  const ComponentInstance instance = builder.AddComponentInstance(
      builder.RootEntities(), "", grid, cgmath::Affine3<double>::Translation({0, 0, 1}), std::nullopt, false);
  auto built = builder.Build();
  // Any failure ends the process, so a failed step can't pass for a fast round.
  if (!built) std::abort();
  Model model = std::move(*built);
  const Entities root = model.GetRootEntities();
  // This handle comes from the builder, before Build, and serves every round on the built model.
  const std::vector<DrawingElement> containers{instance};
  for (auto _ : state) {
    auto operation = model.BeginOperation("Explode");
    if (!operation) std::abort();
    const auto exploded = root.Explode(*operation, containers);
    if (!exploded) std::abort();
    benchmark::DoNotOptimize(exploded->size());
    state.PauseTiming();
    // Rolling back puts the instance back for the next round to explode; the pause keeps that cost
    // out of the figure.
    operation->Abort();
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(side) * side;
}

// Side 100 gives 10,000 faces and side 317 gives 100,489, each run for exactly three rounds.
BENCHMARK(BM_ExplodeGridComponent)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace model::bench
