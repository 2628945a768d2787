// The face index after a local edit: one face of a large planar grid rebuilt in its own operation (not timed), then
// the index asked for, which brings it up to date, and queried around the new face. Its cost should follow the
// faces the edit touched, not the size of the grid: the figure at 100,000 faces should stay close to the figure at
// 1,000, far below a full build.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "PlanarGrid.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model::bench {
namespace {

// Deletes the face and creates one on the same loops, as a split or heal that touches one face does.
void RebuildFace(detail::ModelState& state, EntityId face) {
  detail::MutationWriter writer(state);
  const detail::FaceRecord record = writer.Read(face).payload.Get<detail::FaceRecord>();
  std::vector<detail::LoopEdges> loops;
  for (const EntityId loop : record.loops) {
    detail::LoopEdges& edges = loops.emplace_back();
    for (const EntityId use : writer.Read(loop).payload.Get<detail::LoopRecord>().edge_uses) {
      const auto& along = writer.Read(use).payload.Get<detail::EdgeUseRecord>();
      edges.edges.push_back(along.edge);
      edges.reversed.push_back(along.reversed);
    }
  }
  writer.DeleteFaceWithLoops(face);
  writer.CreateFace(0, loops, *record.attributes, record.hidden);
  writer.Finish();
}

void BM_FaceIndexAfterLocalEdit(benchmark::State& bench) {
  const int side = static_cast<int>(bench.range(0));
  Model model = BuildPlanarGrid(side, side);
  detail::ModelState& state = *model.GetState();
  state.GetFaceIndex(0);
  std::mt19937_64 random(3);
  size_t found = 0;
  for (auto _ : bench) {
    const detail::MemberIds& faces = state.contexts[0].faces;
    const EntityId face = faces[std::uniform_int_distribution<size_t>(0, faces.size() - 1)(random)];
    bench.PauseTiming();
    auto operation = model.BeginOperation("Rebuild");
    RebuildFace(state, face);
    if (!operation->Commit()) bench.SkipWithError("commit failed");
    bench.ResumeTiming();
    const detail::FaceIndex& index = state.GetFaceIndex(0);
    const std::vector<cgmath::Point3<double>>& square = index.PolygonsOf(state.contexts[0].faces.back())[0];
    found += index.FindFacesInBox(cgmath::BBox3<double>::FromCorners(square[0], square[2]), {}).size();
  }
  benchmark::DoNotOptimize(found);
  bench.SetLabel(std::to_string(side * side) + " faces");
}
BENCHMARK(BM_FaceIndexAfterLocalEdit)->Arg(32)->Arg(317)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_FaceIndexFullBuild(benchmark::State& bench) {
  const int side = static_cast<int>(bench.range(0));
  Model model = BuildPlanarGrid(side, side);
  detail::ModelState& state = *model.GetState();
  for (auto _ : bench) {
    state.face_indices.clear();
    benchmark::DoNotOptimize(state.GetFaceIndex(0).FaceCount());
  }
  bench.SetLabel(std::to_string(side * side) + " faces");
}
BENCHMARK(BM_FaceIndexFullBuild)->Arg(32)->Arg(317)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::bench
