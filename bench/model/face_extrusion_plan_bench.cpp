// Multi-face extrusion as the Extrude tool plans it: every face of a free-standing sheet of unit squares pulled by
// 0.1 m, planned in full on every pointer move. Goals: 32 x 32 squares (1,024 faces) at most 100 ms, so that a very
// large selection still previews ten times a second; 8 x 8 squares at most 8 ms, half a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PlanarGrid.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/FaceExtrusionPlan.h"

namespace model::bench {
namespace {

void BM_FaceExtrusionPlanOfASheet(benchmark::State& bench) {
  const int side = static_cast<int>(bench.range(0));
  const Model model = BuildPlanarGrid(side, side);
  const Entities root = model.GetRootEntities();
  const std::vector<Face> faces = root.GetFaces();
  // The tool's first plan builds the face index; the plans of later pointer moves find it built.
  model.GetState()->GetFaceIndex(0);
  for (auto _ : bench) {
    auto plan = root.PlanFaceExtrusion(faces, 0.1, false, cgmath::Affine3<double>(), faces.front());
    if (!plan) return bench.SkipWithError(plan.error().message.c_str());
    benchmark::DoNotOptimize((*plan)->new_faces.size());
  }
  bench.SetLabel(std::to_string(faces.size()) + " faces");
}
BENCHMARK(BM_FaceExtrusionPlanOfASheet)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace model::bench
