// Booleans of two 10,000-triangle spheres, the second turned and moved so that they cross in general position:
// the kernel operation alone inside an open operation, and with the commit that makes it a history entry. Also on
// spheres of 100 by 100 planar quads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "SphereMeshes.h"
#include "model/ComponentDefinition.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/SolidBooleans.h"

namespace model::bench {
namespace {

using Affine = cgmath::Affine3<double>;

Affine Turn(const cgmath::Vector3<double>& axis, double radians) {
  return Affine::Rotation({0, 0, 0}, axis, radians * 180.0 / std::numbers::pi);
}

// The second sphere: turned about x by 0.3, then y by 0.2, then z by 0.1 radians, then moved by (0.5, 0.3, 0.2).
Affine SecondPlacement() {
  return Affine::Translation({0.5, 0.3, 0.2})
      .Compose(Turn({0, 0, 1}, 0.1).Compose(Turn({0, 1, 0}, 0.2).Compose(Turn({1, 0, 0}, 0.3))));
}

struct SpherePair {
  Model model;
  Group first;
  Group second;
};

Group AddSphereGroup(const Model& model, const ModelOperation& operation, const bench_fixtures::SphereMesh& mesh,
                     const Affine& placement) {
  const Entities root = model.GetRootEntities();
  const Group group = *root.AddGroup(operation);
  std::vector<MeshPolygon> polygons;
  polygons.reserve(mesh.faces.size());
  for (const std::vector<uint32_t>& face : mesh.faces) polygons.push_back({face, std::nullopt});
  if (!group.GetDefinition().GetEntities().AddMesh(operation, mesh.points, polygons, MeshSoftening{})) std::abort();
  if (!group.SetTransformation(operation, placement)) std::abort();
  return group;
}

SpherePair MakePair(bool quads) {
  Model model;
  const bench_fixtures::SphereMesh mesh =
      quads ? bench_fixtures::MakeSphereMesh(100, 100, true) : bench_fixtures::MakeSphereMesh(51, 100);
  auto operation = model.BeginOperation("Spheres");
  const Group first = AddSphereGroup(model, *operation, mesh, Affine());
  const Group second = AddSphereGroup(model, *operation, mesh, SecondPlacement());
  if (!operation->Commit()) std::abort();
  return {std::move(model), first, second};
}

// range(0): 0 union, 1 subtract; range(1): 1 with the commit; range(2): 1 for the quad spheres. One boolean per
// repetition on a model whose derived data the previous one left up to date; the median of ten is the figure.
void BM_SphereBoolean(benchmark::State& bench) {
  const bool subtract = bench.range(0) == 1;
  const bool commit = bench.range(1) == 1;
  SpherePair pair = MakePair(bench.range(2) == 1);
  const Entities root = pair.model.GetRootEntities();
  const std::vector<DrawingElement> solids{pair.first, pair.second};
  for (auto _ : bench) {
    auto operation = pair.model.BeginOperation("Boolean");
    const auto result =
        subtract ? IntersectOrSubtractSolids(root, *operation, pair.first, pair.second, SolidBooleanMode::kSubtract)
                 : UnionSolids(root, *operation, solids);
    if (!result) bench.SkipWithError(result.error().message.c_str());
    if (commit) {
      benchmark::DoNotOptimize(operation->Commit());
      bench.PauseTiming();
      if (!pair.model.Undo()) std::abort();
      bench.ResumeTiming();
    } else {
      bench.PauseTiming();
      operation->Abort();
      bench.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SphereBoolean)
    ->ArgNames({"subtract", "commit", "quads"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::bench
