// Capturing a selection of about 100,000 faces (a planar grid with its edges) as the copy command does, and pasting
// it to a spot where it meets nothing, undoing the paste between rounds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "PlanarGrid.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"

namespace model::bench {
namespace {

void BM_CaptureGrid(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Model model = BuildPlanarGrid(side, side);
  const Entities root = model.GetRootEntities();
  const std::vector<DrawingElement> selection = root.GetElements();
  for (auto _ : state) {
    auto snapshot = EntitySnapshot::Capture(root, selection);
    if (!snapshot) std::abort();
    benchmark::DoNotOptimize(*snapshot);
  }
  state.counters["faces"] = static_cast<double>(side) * side;
}

void BM_PasteGrid(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Model model = BuildPlanarGrid(side, side);
  const Entities root = model.GetRootEntities();
  const auto snapshot = EntitySnapshot::Capture(root, root.GetElements());
  if (!snapshot) std::abort();
  const auto away = cgmath::Affine3<double>::Translation({0, static_cast<double>(side) + 10.0, 0});
  for (auto _ : state) {
    auto operation = model.BeginOperation("Paste");
    if (!operation) std::abort();
    const auto pasted = root.PasteEntities(*operation, *snapshot, away);
    if (!pasted) std::abort();
    benchmark::DoNotOptimize(pasted->size());
    state.PauseTiming();
    operation->Abort();
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(side) * side;
}

BENCHMARK(BM_CaptureGrid)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PasteGrid)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace model::bench
