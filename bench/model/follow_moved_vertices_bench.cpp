// Annotations following moved vertices: N leader texts and dimensions against N moves, one in a hundred of them
// pinned to a moved vertex; the time per item should grow with log N, not with N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "model/Model.h"
#include "operations/detail/FollowMovedVertices.h"

namespace model::detail {
namespace {

// Texts pinned along a line at every integer x; the moves start from half-integer x, except every hundredth.
Model AnnotatedLine(int64_t count) {
  Model model;
  auto operation = model.BeginOperation("Annotate");
  {
    MutationWriter writer(*model.GetState());
    for (int64_t i = 0; i < count; ++i) {
      TextRecord text;
      text.text = "t";
      text.point = {static_cast<double>(i), 0, 0};
      writer.AddToContext(0, writer.Create(EntityType::kText, std::move(text)));
      DimensionRecord dimension;
      dimension.start = {static_cast<double>(i), 1, 0};
      dimension.end = {static_cast<double>(i), 2, 0};
      writer.AddToContext(0, writer.Create(EntityType::kLinearDimension, std::move(dimension)));
    }
    writer.Finish();
  }
  if (!operation->Commit()) std::abort();
  return model;
}

std::vector<VertexMove> ScatteredMoves(int64_t count) {
  std::vector<VertexMove> moves;
  for (int64_t i = count - 1; i >= 0; --i) {
    const double x = static_cast<double>(i) + (i % 100 == 0 ? 0.0 : 0.5);
    moves.push_back({{x, 0, 0}, {x, 0, 1}});
  }
  return moves;
}

void BM_FollowMovedVertices(benchmark::State& bench) {
  const int64_t count = bench.range(0);
  Model model = AnnotatedLine(count);
  const std::vector<VertexMove> moves = ScatteredMoves(count);
  auto operation = model.BeginOperation("Move");
  for (auto _ : bench) {
    // The unfinished scope rolls the few edits back, so every iteration starts from the same model.
    MutationWriter writer(*model.GetState());
    FollowMovedVertices(writer, *model.GetState(), 0, moves, {});
  }
  bench.SetItemsProcessed(bench.iterations() * count);
}
BENCHMARK(BM_FollowMovedVertices)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::detail
