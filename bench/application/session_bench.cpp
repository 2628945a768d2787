// What the document session adds to its landed parts. Opening: a 317 x 317 grid project (100,489 faces) from disk to
// the installed, synchronised document, beside the sum of the parts it runs (reading the project, building the
// render scene, building the viewport queries). Editing: the scene synchronisation after one committed edge, once
// in the root grid and once in one of 100 groups of 32 x 32 squares.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "../model/PlanarGrid.h"
#include "SessionBenchSupport.h"
#include "application/scenes/ScenePresenter.h"
#include "application/session/DocumentSession.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/ModelOperation.h"
#include "model/project/ProjectFiles.h"
#include "viewport/View.h"

namespace application::bench {
namespace {

constexpr int kRootSquares = 317;
constexpr int kGroupSquares = 32;
constexpr int kGroupsPerRow = 10;

const std::filesystem::path& RootGridProject() {
  static const TemporaryProject project(model::bench::BuildPlanarGrid(kRootSquares, kRootSquares), "quarvel-root-grid");
  return project.Path();
}

void BM_OpenGridProjectToSyncedDocument(benchmark::State& state) {
  TakingPresenter presenter;
  DocumentSession session(presenter);
  if (!session.Initialize()) Fail("start-up");
  session.Update(1600, 1000, 1.0f);
  for (auto _ : state) Open(session, RootGridProject());
}
BENCHMARK(BM_OpenGridProjectToSyncedDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenGridProjectParts(benchmark::State& state) {
  for (auto _ : state) {
    auto project = model::project::ReadProjectFile(RootGridProject());
    if (!project) Fail(project.error());
    auto scene = drawing::BuildRenderScene(project->model, nullptr, nullptr, nullptr);
    if (!scene) Fail(scene.error().message);
    viewport::View view;
    view.SetViewportSize({1600, 1000}, {1600, 1000}, 1.0f);
    if (!view.RebuildQueries(project->model)) Fail("queries");
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_OpenGridProjectParts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Draws the diagonal of another square of the `columns`-wide grid in `context` each iteration, outside the timing,
// and times the frame update that brings scene and queries up to date.
void SyncAfterEdges(benchmark::State& state, const std::filesystem::path& project, int columns,
                    std::optional<size_t> group) {
  TakingPresenter presenter;
  DocumentSession session(presenter);
  if (!session.Initialize()) Fail("start-up");
  session.Update(1600, 1000, 1.0f);
  Open(session, project);
  model::Model& model = session.GetModel();
  const model::Entities context =
      group ? model.GetRootEntities().GetGroups().at(*group).GetDefinition().GetEntities() : model.GetRootEntities();
  int square = 0;
  for (auto _ : state) {
    state.PauseTiming();
    model::bench::SplitGridSquare(model, context, columns, square);
    square = (square + 7) % (columns * columns);
    state.ResumeTiming();
    session.Update(1600, 1000, 1.0f);
  }
  if (!session.IsDocumentEditable()) Fail("the scene fell behind");
}

// The render scene's own share of that synchronisation, for comparison.
void BM_RenderSceneAfterEdgeInRootGrid(benchmark::State& state) {
  auto project = model::project::ReadProjectFile(RootGridProject());
  model::Model model = std::move(project->model);
  auto scene = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
  if (!scene) Fail(scene.error().message);
  int square = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const model::ModelChangeSet changes =
        model::bench::SplitGridSquare(model, model.GetRootEntities(), kRootSquares, square);
    square = (square + 7) % (kRootSquares * kRootSquares);
    state.ResumeTiming();
    auto next = drawing::BuildRenderScene(model, &*scene, &changes, nullptr);
    if (!next) Fail(next.error().message);
    scene = std::move(next);
  }
}
BENCHMARK(BM_RenderSceneAfterEdgeInRootGrid)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SyncAfterEdgeInRootGrid(benchmark::State& state) {
  SyncAfterEdges(state, RootGridProject(), kRootSquares, std::nullopt);
}
BENCHMARK(BM_SyncAfterEdgeInRootGrid)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SyncAfterEdgeInOneOfHundredGroups(benchmark::State& state) {
  static const TemporaryProject project(model::bench::BuildGroupedPlanarGrids(kGroupsPerRow, kGroupSquares),
                                        "quarvel-grouped-grids");
  SyncAfterEdges(state, project.Path(), kGroupSquares, 37);
}
BENCHMARK(BM_SyncAfterEdgeInOneOfHundredGroups)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace application::bench
