// Capturing a selection of about 100,000 faces (a planar grid with its edges) as the copy command does, and pasting
// it to a spot where it meets nothing, undoing the paste between rounds; and the click of a placement: a grouped
// grid pasted into a fresh document and committed, with or without room made for it while the pointer moved.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "PlanarGrid.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"
#include "model/RecordRoom.h"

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

// Range 0: squares a side of the grid in one group; range 1: whether room for the paste is made first, and given
// the time a user takes to aim (outside the timing), as the Paste tool makes it when it takes the snapshot. Run one
// range a process: memory a document gave back is kept for the next, so only a process's first paste takes fresh
// memory from the system, as the click after an import does.
void BM_PasteGroupedGridAndCommit(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const Model source = BuildGroupedPlanarGrids(1, side);
  const auto snapshot = EntitySnapshot::Capture(source.GetRootEntities(), source.GetRootEntities().GetElements());
  if (!snapshot) std::abort();
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Model> document(std::in_place);
    RecordRoom room;
    if (state.range(1) != 0) {
      room = snapshot->MakeRoomToPaste(document->GetRootEntities());
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    state.ResumeTiming();
    auto operation = document->BeginOperation("Paste");
    if (!operation || !document->GetRootEntities().PasteEntities(*operation, *snapshot, {}) || !operation->Commit()) {
      std::abort();
    }
    state.PauseTiming();
    room = {};
    document.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(side) * side;
}

BENCHMARK(BM_CaptureGrid)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PasteGrid)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PasteGroupedGridAndCommit)
    ->ArgsProduct({{1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace model::bench
