// One operation that creates 1,000,000 vertices and 500,000 edges through the writer, then its undo and redo:
// each of the two should cost no more than the operation that made the change. The creation is timed in bulk
// (the writer's AppendRecords, as a bulk mesh interface takes arrays) and one record at a time; the bulk one prints
// the stages of its last iteration.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "ProcessStatus.h"
#include "StageTable.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/StageScope.h"
#include "model/Model.h"

namespace model::detail {
namespace {

constexpr uint64_t kVertices = 1000000;
constexpr uint64_t kEdges = 500000;

// Vertices on a line, an edge joining each pair: the vertices in one batch, then the edges in another.
void CreateGeometry(Model& model) {
  auto operation = model.BeginOperation("Create");
  {
    MutationWriter writer(*model.GetState());
    const EntityId first = writer.AppendRecords(0, EntityType::kVertex, kVertices, [](uint64_t i) -> EntityPayload {
      return VertexRecord{{static_cast<double>(i), 0, 0}};
    });
    MarkStage("vertices");
    writer.AppendRecords(0, EntityType::kEdge, kEdges, [&](uint64_t i) -> EntityPayload {
      EdgeRecord edge;
      edge.start = EntityId(first.GetValue() + 2 * i);
      edge.end = EntityId(first.GetValue() + 2 * i + 1);
      return edge;
    });
    MarkStage("edges");
    writer.Finish();
    MarkStage("finish the writer");
  }
  if (!operation->Commit()) std::abort();
  MarkStage("commit");
}

// The same geometry one record at a time, each edge right after its second vertex.
void CreateGeometryOneAtATime(Model& model) {
  auto operation = model.BeginOperation("Create");
  {
    MutationWriter writer(*model.GetState());
    EntityId previous;
    for (uint64_t i = 0; i < kVertices; ++i) {
      const EntityId vertex = writer.Create(EntityType::kVertex, VertexRecord{{static_cast<double>(i), 0, 0}});
      writer.AddToContext(0, vertex);
      if (i % 2 == 1) {
        EdgeRecord edge;
        edge.start = previous;
        edge.end = vertex;
        writer.AddToContext(0, writer.Create(EntityType::kEdge, std::move(edge)));
      }
      previous = vertex;
    }
    writer.Finish();
  }
  if (!operation->Commit()) std::abort();
}

// Starts measuring the resident memory that what follows adds: memory freed earlier goes back to the system and
// the resident peak is reset to the current size, so that the growth is the one a fresh process would see.
double StartResidentGrowth() {
  malloc_trim(0);
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  return model::bench::StatusMiB("VmRSS:");
}

void MeasureCreation(benchmark::State& state, void (*create)(Model&)) {
  double peak_growth = 0.0;
  std::optional<bench_fixtures::StageTable> table;
  for (auto _ : state) {
    state.PauseTiming();
    const double resident_before = StartResidentGrowth();
    auto model = std::make_unique<Model>();
    table.emplace();
    state.ResumeTiming();
    create(*model);
    state.PauseTiming();
    table->Stop();
    peak_growth = std::max(peak_growth, model::bench::StatusMiB("VmHWM:") - resident_before);
    model.reset();
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(kVertices + kEdges);
  // The largest growth of resident memory over the iterations, from before the model was made to the peak.
  state.counters["peak_rss_growth_MB"] = peak_growth;
  if (create == CreateGeometry) table->Print("the creation");
}

void BM_CreateInOneOperation(benchmark::State& state) {
  MeasureCreation(state, CreateGeometry);
}

void BM_CreateOneAtATime(benchmark::State& state) {
  MeasureCreation(state, CreateGeometryOneAtATime);
}

void BM_UndoCreation(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<Model>();
    CreateGeometry(*model);
    state.ResumeTiming();
    if (!model->Undo()) std::abort();
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}

void BM_RedoCreation(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<Model>();
    CreateGeometry(*model);
    if (!model->Undo()) std::abort();
    state.ResumeTiming();
    if (!model->Redo()) std::abort();
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_CreateInOneOperation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CreateOneAtATime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoCreation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RedoCreation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace model::detail
