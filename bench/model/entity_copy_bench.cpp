// Copying a selection of about 100,000 faces (a planar grid with its edges) to a spot where it meets nothing, as
// the copy command does, and undoing it between rounds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "PlanarGrid.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/Model.h"

namespace model::bench {
namespace {

void BM_CopyGrid(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Model model = BuildPlanarGrid(side, side);
  const Entities root = model.GetRootEntities();
  const std::vector<DrawingElement> selection = root.GetElements();
  const auto away = cgmath::Affine3<double>::Translation({0, static_cast<double>(side) + 10.0, 0});
  for (auto _ : state) {
    auto operation = model.BeginOperation("Copy");
    if (!operation) std::abort();
    const auto copies = root.CopyEntities(*operation, selection, away);
    if (!copies) std::abort();
    benchmark::DoNotOptimize(copies->size());
    state.PauseTiming();
    operation->Abort();
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(side) * side;
}

BENCHMARK(BM_CopyGrid)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace model::bench
