// A commit after a small edit in a large planar context: the derived data is brought up to date for what the edit
// touched, so the cost should not follow the size of the context.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "PlanarGrid.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model::bench {
namespace {

Model& GridOfSide(int side) {
  static std::map<int, Model> grids;
  auto it = grids.find(side);
  if (it == grids.end()) it = grids.emplace(side, BuildPlanarGrid(side, side)).first;
  return it->second;
}

// Each operation nudges one vertex inside the grid (its edges, faces and loops change bounds) and adds an edge
// between two new vertices inside one square.
void BM_CommitSmallEdit(benchmark::State& bench) {
  const int side = static_cast<int>(bench.range(0));
  Model& model = GridOfSide(side);
  detail::ModelState& state = *model.GetState();
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> cell(1, side - 1);
  std::uniform_real_distribution<double> offset(0.2, 0.8);
  const auto& vertices = state.contexts[0].vertices;
  for (auto _ : bench) {
    auto operation = model.BeginOperation("edit");
    {
      detail::MutationWriter writer(state);
      const EntityId moved = vertices[std::uniform_int_distribution<size_t>(0, vertices.size() - 1)(random)];
      auto& position = writer.Edit(moved).payload.Get<detail::VertexRecord>().position;
      if (position.x > 0.5 && position.x < side - 0.5) position.x += 1e-6;
      const double x = cell(random) - offset(random);
      const double y = cell(random) - offset(random);
      const auto a = writer.Create(EntityType::kVertex, detail::VertexRecord{{x, y, 0}});
      const auto b = writer.Create(EntityType::kVertex, detail::VertexRecord{{x + 0.1, y + 0.1, 0}});
      writer.AddToContext(0, a);
      writer.AddToContext(0, b);
      detail::EdgeRecord edge;
      edge.start = a;
      edge.end = b;
      writer.AddToContext(0, writer.Create(EntityType::kEdge, std::move(edge)));
      writer.Finish();
    }
    if (!operation->Commit()) bench.SkipWithError("commit failed");
    // The document session takes the pending changes after each commit; left in place they would pile up.
    model.TakePendingChanges();
  }
  bench.SetLabel(std::to_string(side * side) + " faces");
}
BENCHMARK(BM_CommitSmallEdit)->Arg(32)->Arg(317)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace model::bench
