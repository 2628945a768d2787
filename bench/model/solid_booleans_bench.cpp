// Booleans of two 10,000-triangle spheres, the second turned and moved so that they cross in general position:
// the kernel operation alone inside an open operation, and with the commit that makes it a history entry. Also on
// spheres of 100 by 100 planar quads, the union with a run's stop token against none, and the soundness of the
// results over 100 random placements; and the union of 24 overlapping spheres of 96 segments.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <numbers>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "SphereMeshes.h"
#include "StageTable.h"
#include "foundation/parallel/StopToken.h"
#include "model/ComponentDefinition.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/SolidBooleans.h"
#include "model/Solids.h"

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

SpherePair MakePair(bool quads, const Affine& second_placement = SecondPlacement()) {
  Model model;
  const bench_fixtures::SphereMesh mesh =
      quads ? bench_fixtures::MakeSphereMesh(100, 100, true) : bench_fixtures::MakeSphereMesh(51, 100);
  auto operation = model.BeginOperation("Spheres");
  const Group first = AddSphereGroup(model, *operation, mesh, Affine());
  const Group second = AddSphereGroup(model, *operation, mesh, second_placement);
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
    bench.PauseTiming();
    bench_fixtures::StageTable table;
    bench.ResumeTiming();
    auto operation = pair.model.BeginOperation("Boolean");
    const auto result =
        subtract ? IntersectOrSubtractSolids(root, *operation, pair.first, pair.second, SolidBooleanMode::kSubtract)
                 : UnionSolids(root, *operation, solids);
    if (!result) bench.SkipWithError(result.error().message.c_str());
    bench.PauseTiming();
    if (result) {
      const Entities contents = result->GetDefinition().GetEntities();
      bench.counters["faces"] = static_cast<double>(contents.GetFaces().size());
      bench.counters["volume"] = SolidVolume(contents, result->GetTransformation()).value_or(std::nan(""));
    }
    bench.ResumeTiming();
    if (commit) {
      benchmark::DoNotOptimize(operation->Commit());
      bench.PauseTiming();
      table.Print(subtract ? "kernel subtract" : "kernel union");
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

// The union with a run's stop token installed, as a script run installs it (a deadline and an owner's poll asked
// every tick, carried into every pass on the workers), against none: range(0) 1 with the token.
void BM_SphereUnionStopToken(benchmark::State& bench) {
  SpherePair pair = MakePair(false);
  const Entities root = pair.model.GetRootEntities();
  const std::vector<DrawingElement> solids{pair.first, pair.second};
  std::optional<parallel::StopToken> token;
  if (bench.range(0) == 1) {
    token.emplace(parallel::StopTrips{.deadline = std::chrono::steady_clock::now() + std::chrono::hours(1),
                                      .owner_poll = [] { return false; }});
  }
  const parallel::StopScope scope(token ? &*token : nullptr);
  for (auto _ : bench) {
    auto operation = pair.model.BeginOperation("Boolean");
    const auto result = UnionSolids(root, *operation, solids);
    if (!result) bench.SkipWithError(result.error().message.c_str());
    bench.PauseTiming();
    operation->Abort();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_SphereUnionStopToken)
    ->ArgName("token")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// 24 spheres of 96 segments and 48 rings, centres 0.39 apart on a rising circle of radius 1.5, each turned a little
// more about z, united in one call with the commit; each overlaps about five on either side.
// 24 spheres in groups on a ring, each overlapping its neighbours, turned and raised a little more than the last.
std::vector<DrawingElement> AddSphereRing(Model& model, const bench_fixtures::SphereMesh& mesh) {
  std::vector<DrawingElement> solids;
  auto operation = model.BeginOperation("Spheres");
  for (int i = 0; i < 24; ++i) {
    const double angle = 2 * std::numbers::pi * i / 24;
    const Affine placement =
        Affine::Translation({1.5 * std::cos(angle), 1.5 * std::sin(angle), 0.05 * i}).Compose(Turn({0, 0, 1}, 0.1 * i));
    solids.push_back(AddSphereGroup(model, *operation, mesh, placement));
  }
  if (!operation->Commit()) std::abort();
  return solids;
}

void BM_ManySpheresUnion(benchmark::State& bench) {
  const bench_fixtures::SphereMesh mesh = bench_fixtures::MakeSphereMesh(48, 96);
  for (auto _ : bench) {
    bench.PauseTiming();
    Model model;
    const std::vector<DrawingElement> solids = AddSphereRing(model, mesh);
    bench_fixtures::StageTable table;
    bench.ResumeTiming();
    auto operation = model.BeginOperation("Union");
    const auto result = UnionSolids(model.GetRootEntities(), *operation, solids);
    if (!result) bench.SkipWithError(result.error().message.c_str());
    benchmark::DoNotOptimize(operation->Commit());
    bench.PauseTiming();
    table.Print("union of 24 spheres");
    if (result) {
      const Entities contents = result->GetDefinition().GetEntities();
      bench.counters["faces"] = static_cast<double>(contents.GetFaces().size());
      bench.counters["volume"] = SolidVolume(contents, result->GetTransformation()).value_or(std::nan(""));
    }
    bench.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  bench.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_ManySpheresUnion)->Iterations(1)->Unit(benchmark::kSecond);

// How soon a stop ends the union of 24 spheres, stopped at points through its run: the longest gap between the
// checks of its loops, and the rollback of what the union had built, is the worst answer a time limit or Esc gets.
// A point past the union's end lets it finish.
void BM_ManySpheresUnionStopped(benchmark::State& bench) {
  const bench_fixtures::SphereMesh mesh = bench_fixtures::MakeSphereMesh(48, 96);
  const auto delay = std::chrono::milliseconds(bench.range(0));
  double worst = 0;
  for (auto _ : bench) {
    Model model;
    const std::vector<DrawingElement> solids = AddSphereRing(model, mesh);
    parallel::StopToken token(parallel::StopTrips{.deadline = std::chrono::steady_clock::now() + delay});
    const parallel::StopScope scope(&token);
    const auto began = std::chrono::steady_clock::now();
    auto operation = model.BeginOperation("Union");
    const auto result = UnionSolids(model.GetRootEntities(), *operation, solids);
    const auto ended = std::chrono::steady_clock::now();
    operation->Abort();
    const auto aborted = std::chrono::steady_clock::now();
    const double late = std::chrono::duration<double>(ended - began - delay).count();
    std::printf("stop at %.1f s: %s, ended %.3f s after it, abort %.3f s\n", delay.count() / 1000.0,
                result ? "finished" : result.error().message.c_str(), late,
                std::chrono::duration<double>(aborted - ended).count());
    worst = std::max(worst, late);
  }
  bench.counters["after_stop_s"] = worst;
}
BENCHMARK(BM_ManySpheresUnionStopped)->DenseRange(500, 4500, 1000)->Iterations(1)->Unit(benchmark::kSecond);

// The volume of a boolean of the pair in `mode`, 0 for an empty intersection or difference, or the refusal; the
// operation is abandoned afterwards. A result that is no closed solid counts as NaN, which fails every check.
std::expected<double, ModelError> BooleanVolume(SpherePair& pair, SolidBooleanMode mode) {
  const Entities root = pair.model.GetRootEntities();
  auto operation = pair.model.BeginOperation("Boolean");
  const std::vector<DrawingElement> solids{pair.first, pair.second};
  auto result = mode == SolidBooleanMode::kUnion
                    ? UnionSolids(root, *operation, solids)
                    : IntersectOrSubtractSolids(root, *operation, pair.first, pair.second, mode);
  if (!result) {
    operation->Abort();
    if (result.error().message == "the result would be empty") return 0.0;
    return std::unexpected(result.error());
  }
  const std::optional<double> volume = SolidVolume(result->GetDefinition().GetEntities(), result->GetTransformation());
  operation->Abort();
  return volume.value_or(std::nan(""));
}

// 100 seeded placements of the second sphere within 1.2 of the first, each united, intersected and subtracted.
// Counts the placements whose three results are closed and satisfy V(A∪B) + V(A∩B) = V(A) + V(B) and
// V(A−B) = V(A) − V(A∩B) within 1e-9 relative, those refused (each message printed), and wrong ones.
void BM_SpherePlacements(benchmark::State& bench) {
  int correct = 0;
  int refused = 0;
  int wrong = 0;
  for (auto _ : bench) {
    std::mt19937_64 random(20261215);
    for (int placement = 0; placement < 100; ++placement) {
      SpherePair pair = MakePair(false, bench_fixtures::RandomRigidPlacement(random, 1.2));
      const double a = *SolidVolume(pair.first.GetDefinition().GetEntities(), pair.first.GetTransformation());
      const double b = *SolidVolume(pair.second.GetDefinition().GetEntities(), pair.second.GetTransformation());
      const auto united = BooleanVolume(pair, SolidBooleanMode::kUnion);
      const auto shared = BooleanVolume(pair, SolidBooleanMode::kIntersect);
      const auto difference = BooleanVolume(pair, SolidBooleanMode::kSubtract);
      for (const auto* outcome : {&united, &shared, &difference}) {
        if (!*outcome)
          std::fprintf(stderr, "placement %d refused: %s\n", placement, (*outcome).error().message.c_str());
      }
      if (!united || !shared || !difference) {
        ++refused;
        continue;
      }
      const double scale = 1e-9 * (a + b);
      const bool sound =
          std::abs(*united + *shared - (a + b)) <= scale && std::abs(*difference - (a - *shared)) <= scale;
      if (sound) {
        ++correct;
      } else {
        ++wrong;
        std::fprintf(stderr, "placement %d wrong: union %.9f, intersection %.9f, difference %.9f\n", placement, *united,
                     *shared, *difference);
      }
    }
  }
  bench.counters["correct"] = correct;
  bench.counters["refused"] = refused;
  bench.counters["wrong"] = wrong;
}
BENCHMARK(BM_SpherePlacements)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace model::bench
