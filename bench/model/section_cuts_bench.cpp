// Section cuts of a planar grid of square faces by a plane standing across it, with and without fills.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "PlanarGrid.h"
#include "model/SectionCut.h"
#include "model/SectionPlane.h"

namespace {

model::Model CutGrid(int side) {
  model::Model model = model::bench::BuildPlanarGrid(side, side);
  auto operation = model.BeginOperation("section");
  if (!operation) std::abort();
  // With an even side the plane misses the grid lines: side 100 gives x = 50.5, mid-column in the
  // unit squares, while an odd side would put it along shared edges.
  const cgmath::Plane3<double> plane{{side / 2.0 + 0.5, 0, 0}, {1, 0, 0}};
  auto section = model.GetRootEntities().AddSectionPlane(*operation, plane, "cut", "A");
  if (!section || !section->SetActive(*operation, true) || !operation->Commit()) std::abort();
  return model;
}

void BM_SectionCutsOfGrid(benchmark::State& state) {
  const model::Model model = CutGrid(static_cast<int>(state.range(0)));
  const bool with_fills = state.range(1) != 0;
  for (auto _ : state) {
    auto cuts = model::ComputeSectionCuts(model, with_fills);
    if (!cuts || cuts->size() != 1) state.SkipWithError("the grid is not cut once");
    benchmark::DoNotOptimize(cuts);
  }
}
// Arguments are side, then fills. From side 100 to 1000 the faces grow from 10,000 to 1,000,000,
// but the squares crossed only from 100 to 1,000.
BENCHMARK(BM_SectionCutsOfGrid)->Args({100, 1})->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
