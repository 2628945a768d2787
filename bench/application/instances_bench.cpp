// The session's cost on models of many component instances: one square component placed N times in the root, or
// placed N / G times in each of G groups. Each model also holds a grid of squares in the root for the root edits.
// Measured: an idle frame (update and frame recording, nothing changed), a one-edge edit in the root from the
// operation to the presented scene, and an edit inside the square's definition, which changes every placement's
// geometry. Allocations per iteration are counted beside the times.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "PlacedSquares.h"
#include "SessionBenchSupport.h"
#include "application/session/DocumentSession.h"
#include "application/session/SessionFrame.h"
#include "model/Entities.h"

namespace {

std::atomic<uint64_t> allocation_count{0};

void* CountedAllocation(std::size_t size, std::size_t alignment) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  void* memory = alignment <= alignof(std::max_align_t)
                     ? std::malloc(size)
                     : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  return memory;
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = CountedAllocation(size, alignof(std::max_align_t))) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* memory = CountedAllocation(size, static_cast<std::size_t>(alignment))) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size, alignof(std::max_align_t));
}
// The replacements pair malloc with free themselves, which g++ cannot see once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop

namespace application::bench {
namespace {

struct PlacedSession {
  PlacedSession(int instances, int groups)
      : project(BuildPlacedSquares(instances, groups),
                "quarvel-placed-squares-" + std::to_string(instances) + "-" + std::to_string(groups)) {
    if (!session.Initialize()) Fail("start-up");
    session.Update(1600, 1000, 1.0f);
    Open(session, project.Path());
    Frame();
  }
  void Frame() {
    session.Update(1600, 1000, 1.0f);
    benchmark::DoNotOptimize(session.BuildFrame());
  }
  TemporaryProject project;
  TakingPresenter presenter;
  DocumentSession session{presenter};
};

void CountAllocations(benchmark::State& state, uint64_t before) {
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocation_count.load() - before), benchmark::Counter::kAvgIterations);
}

int Groups(const benchmark::State& state) {
  return static_cast<int>(state.range(1));
}

void BM_IdleFrame(benchmark::State& state) {
  PlacedSession placed(static_cast<int>(state.range(0)), Groups(state));
  placed.Frame();
  const uint64_t before = allocation_count.load();
  for (auto _ : state) placed.Frame();
  CountAllocations(state, before);
}
BENCHMARK(BM_IdleFrame)
    ->ArgNames({"instances", "groups"})
    ->Args({100, 0})
    ->Args({10'000, 0})
    ->Args({100, 10})
    ->Args({10'000, 100})
    ->Unit(benchmark::kMicrosecond);

// Times `edit` and the session's update that brings the presenter up to date, once per iteration; the idle frame
// between edits is not timed. Allocations are counted over the timed part only.
template <typename Edit>
void TimeEdits(benchmark::State& state, PlacedSession& placed, const Edit& edit) {
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = allocation_count.load();
    edit();
    placed.session.Update(1600, 1000, 1.0f);
    allocations += allocation_count.load() - before;
    state.PauseTiming();
    placed.Frame();
    state.ResumeTiming();
  }
  if (!placed.session.IsDocumentEditable()) Fail("the scene fell behind");
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// One diagonal in the root grid per iteration, committed and synchronised with the presenter.
void BM_RootEdgeEdit(benchmark::State& state) {
  PlacedSession placed(static_cast<int>(state.range(0)), Groups(state));
  model::Model& model = placed.session.GetModel();
  int square = 0;
  TimeEdits(state, placed, [&] {
    model::bench::SplitGridSquare(model, model.GetRootEntities(), kRootGridSquares, square);
    square = (square + 7) % (kRootGridSquares * kRootGridSquares);
  });
}
BENCHMARK(BM_RootEdgeEdit)
    ->ArgNames({"instances", "groups"})
    ->Args({100, 0})
    ->Args({10'000, 0})
    ->Args({100, 10})
    ->Args({10'000, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// A free edge above the square in its definition per iteration: every placement's geometry changes.
void BM_DefinitionEdit(benchmark::State& state) {
  PlacedSession placed(static_cast<int>(state.range(0)), Groups(state));
  model::Model& model = placed.session.GetModel();
  const model::Entities definition = SquareDefinition(model);
  int edit = 0;
  TimeEdits(state, placed, [&] { AddDefinitionEdge(model, definition, ++edit); });
}
BENCHMARK(BM_DefinitionEdit)
    ->ArgNames({"instances", "groups"})
    ->Args({100, 0})
    ->Args({10'000, 0})
    ->Args({100, 10})
    ->Args({10'000, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

}  // namespace
}  // namespace application::bench
