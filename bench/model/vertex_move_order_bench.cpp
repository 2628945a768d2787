// A move of 100,000 vertices as the move tool applies it, committed, with the moved faces handed over in
// descending id order beside ascending: the order must not change what the move costs (goal: descending at most
// 1.2 times ascending). The move sorts what it moves, so the journal's own position images are timed too: written
// in either order, then each vertex edited whole in ascending order, which takes its position image out again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "LooseSquares.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "model/DrawingElement.h"
#include "model/Face.h"
#include "model/ModelOperation.h"

namespace model::bench {
namespace {

constexpr int kSquares = 50'000;  // every other one moves: 25,000 squares of four corners

void MoveEveryOtherSquare(benchmark::State& bench, bool descending) {
  Model model = BuildLooseSquares(kSquares, 250);
  const std::vector<Face> faces = model.GetRootEntities().GetFaces();
  std::vector<DrawingElement> moved;
  for (size_t i = 0; i < faces.size(); i += 2) moved.push_back(faces[i]);
  std::ranges::sort(moved, {}, [](const DrawingElement& element) { return element.GetId().GetValue(); });
  if (descending) std::ranges::reverse(moved);
  const cgmath::Affine3<double> lift = cgmath::Affine3<double>::Translation({0, 0, 1});
  for (auto _ : bench) {
    auto operation = model.BeginOperation("Move");
    if (!operation) return bench.SkipWithError(operation.error().message.c_str());
    if (auto lifted = model.GetRootEntities().TransformEntities(*operation, moved, lift); !lifted) {
      return bench.SkipWithError(lifted.error().message.c_str());
    }
    if (!operation->Commit()) return bench.SkipWithError("commit failed");
    bench.PauseTiming();
    if (!model.Undo()) return bench.SkipWithError("undo failed");
    bench.ResumeTiming();
  }
  bench.SetItemsProcessed(bench.iterations() * 4 * static_cast<int64_t>(moved.size()));
}

void BM_MoveVerticesAscending(benchmark::State& bench) {
  MoveEveryOtherSquare(bench, false);
}
BENCHMARK(BM_MoveVerticesAscending)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveVerticesDescending(benchmark::State& bench) {
  MoveEveryOtherSquare(bench, true);
}
BENCHMARK(BM_MoveVerticesDescending)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inside one unfinished writer, so that each iteration rolls back to the same model.
void JournalEveryVertex(benchmark::State& bench, bool descending) {
  Model model = BuildLooseSquares(kSquares / 2, 250);
  std::vector<EntityId> vertices;
  for (const Vertex& vertex : model.GetRootEntities().GetVertices()) vertices.push_back(vertex.GetId());
  std::ranges::sort(vertices);
  std::vector<EntityId> written = vertices;
  if (descending) std::ranges::reverse(written);
  auto operation = model.BeginOperation("Move");
  if (!operation) return bench.SkipWithError(operation.error().message.c_str());
  for (auto _ : bench) {
    detail::MutationWriter writer(*model.GetState());
    for (const EntityId id : written) writer.EditPosition(id).z += 1;
    for (const EntityId id : vertices) writer.Edit(id);
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(vertices.size()));
}

void BM_JournalVerticesAscending(benchmark::State& bench) {
  JournalEveryVertex(bench, false);
}
BENCHMARK(BM_JournalVerticesAscending)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JournalVerticesDescending(benchmark::State& bench) {
  JournalEveryVertex(bench, true);
}
BENCHMARK(BM_JournalVerticesDescending)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace model::bench
