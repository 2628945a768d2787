// Region selection over one face whose outer loop and hole are regular polygons with 1,000 to 100,000 sides in
// all: the time per side should stay about the same as the face grows. The predicate answers in constant time
// from the polygons' symmetry, so the selection's own searches are what is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "extrusion/detail/RegionSelection.h"

namespace model::detail::extrusion {
namespace {

struct RegularPolygon {
  double radius = 1.0;
  int sides = 3;

  cgmath::Point2<double> Corner(int k) const {
    const double angle = 2 * std::numbers::pi * k / sides;
    return {radius * std::cos(angle), radius * std::sin(angle)};
  }
  std::vector<cgmath::Point3<double>> Loop() const {
    std::vector<cgmath::Point3<double>> loop;
    for (int k = 0; k < sides; ++k) loop.push_back({Corner(k).x, Corner(k).y, 0.0});
    return loop;
  }
  // Left of the side of the sector the point's angle falls in.
  bool Holds(cgmath::Point2<double> p) const {
    double angle = std::atan2(p.y, p.x);
    if (angle < 0) angle += 2 * std::numbers::pi;
    const int k = static_cast<int>(angle / (2 * std::numbers::pi) * sides) % sides;
    const cgmath::Point2<double> a = Corner(k);
    const cgmath::Point2<double> b = Corner(k + 1);
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0;
  }
};

void BM_SelectRegionsOfAHoledFace(benchmark::State& bench) {
  const int sides = static_cast<int>(bench.range(0));
  const RegularPolygon outer{2.0, sides / 2};
  const RegularPolygon hole{1.0, sides - sides / 2};
  std::vector<cgmath::Point3<double>> hole_loop = hole.Loop();
  std::ranges::reverse(hole_loop);
  const std::vector<PolygonSet> sets = {{outer.Loop(), hole_loop}};
  const Plane plane = MakeNormalFrame({0, 0, 0}, {0, 0, 1});
  const RegionPredicate inside = [&](cgmath::Point2<double> p) { return outer.Holds(p) && !hole.Holds(p); };
  for (auto _ : bench) {
    const PolygonSetList regions = SelectRegions(sets, plane, inside);
    if (regions.size() != 1 || regions.front().size() != 2) bench.SkipWithError("the face did not come back whole");
    benchmark::DoNotOptimize(regions.data());
  }
  bench.SetItemsProcessed(bench.iterations() * sides);
}
BENCHMARK(BM_SelectRegionsOfAHoledFace)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::detail::extrusion
