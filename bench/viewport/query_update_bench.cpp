// The query part of the document sync after one committed edge: the view prepares the next query scene from the
// installed one and the change set, then installs it. Once in a 317 x 317 grid of unit squares in the root context
// (100,489 faces), once in one of 100 groups of 32 x 32 squares, each group with a definition of its own. Every
// iteration draws the diagonal of another square, so the edits spread as a user's do; enough iterations run that
// the occasional fresh build of an updated context (once its patches grow long) is part of the average.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "../model/PlanarGrid.h"
#include "detail/QueryScene.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "model/ModelOperation.h"
#include "viewport/View.h"

namespace viewport::bench {
namespace {

constexpr int kRootSquares = 317;
constexpr int kGroupSquares = 32;
constexpr int kGroupsPerRow = 10;

void SyncQueriesAfterEdges(benchmark::State& state, model::Model model, const model::Entities& context, int columns) {
  View view;
  if (!view.RebuildQueries(model)) std::abort();
  int square = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const model::ModelChangeSet changes = model::bench::SplitGridSquare(model, context, columns, square);
    square = (square + 7) % (columns * columns);
    state.ResumeTiming();
    auto prepared = view.PrepareQueries(model, changes);
    if (!prepared) {
      std::fprintf(stderr, "queries: %s\n", prepared.error().message.c_str());
      std::abort();
    }
    view.InstallQueries(std::move(*prepared));
  }
  size_t faces = 0;
  for (const detail::QueryOccurrence& occurrence : view.Queries()->occurrences)
    faces += occurrence.geometry->live_faces;
  state.counters["faces"] = static_cast<double>(faces);
}

void BM_QueriesAfterEdgeInRootGrid(benchmark::State& state) {
  model::Model model = model::bench::BuildPlanarGrid(kRootSquares, kRootSquares);
  const model::Entities root = model.GetRootEntities();
  SyncQueriesAfterEdges(state, std::move(model), root, kRootSquares);
}
BENCHMARK(BM_QueriesAfterEdgeInRootGrid)->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_QueriesAfterEdgeInOneOfHundredGroups(benchmark::State& state) {
  model::Model model = model::bench::BuildGroupedPlanarGrids(kGroupsPerRow, kGroupSquares);
  const model::Entities edited = model.GetRootEntities().GetGroups().at(37).GetDefinition().GetEntities();
  SyncQueriesAfterEdges(state, std::move(model), edited, kGroupSquares);
}
BENCHMARK(BM_QueriesAfterEdgeInOneOfHundredGroups)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace
}  // namespace viewport::bench
