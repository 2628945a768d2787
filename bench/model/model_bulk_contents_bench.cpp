// Bulk contents of a new context: 1,500,000 placeholder records entered in one pass (in parallel), against the
// same records created one at a time through the writer.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "model/Model.h"

namespace model::detail {
namespace {

std::vector<EntityType> Kinds() {
  std::vector<EntityType> kinds;
  // Two vertices and an edge per round make 3 x 500,000 entries, so this reservation is exact.
  kinds.reserve(1500000);
  for (int i = 0; i < 500000; ++i) {
    kinds.push_back(EntityType::kVertex);
    kinds.push_back(EntityType::kVertex);
    kinds.push_back(EntityType::kEdge);
  }
  return kinds;
}

void Paste(Model& model, const std::vector<EntityType>& kinds, bool bulk) {
  // The operation outlives the writer's scope: the writer finishes and is destroyed before the
  // commit below.
  auto operation = model.BeginOperation("Paste");
  {
    MutationWriter writer(*model.GetState());
    const uint64_t context = writer.AddContext();
    if (bulk) {
      writer.AddContents(context, kinds);
    } else {
      for (const EntityType kind : kinds) {
        // The payload is empty, so the edges name no end vertices and the run measures record and
        // membership bookkeeping alone.
        const EntityId id = writer.Create(kind, EmptyPayload{});
        writer.SetMember(context, MemberListOfType(kind), id, true);
        // An element belongs to two lists, the one for its type and the common element list.
        if (IsElementType(kind)) writer.SetMember(context, ListNumber::kElements, id, true);
      }
    }
    writer.Finish();
  }
  if (!operation->Commit()) std::abort();
}

void BM_Paste(benchmark::State& state) {
  const std::vector<EntityType> kinds = Kinds();
  const bool bulk = state.range(0) != 0;
  for (auto _ : state) {
    // Making and destroying the model stay off the clock, while the paste is timed together with
    // its commit.
    state.PauseTiming();
    auto model = std::make_unique<Model>();
    state.ResumeTiming();
    Paste(*model, kinds, bulk);
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  state.SetLabel(bulk ? "AddContents" : "one by one");
}

BENCHMARK(BM_Paste)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace model::detail
