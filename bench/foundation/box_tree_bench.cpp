// The box tree over 100,000 boxes: building it, and queries whose cost should follow the items they find.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "foundation/geometry/BoxTree.h"

namespace geometry {
namespace {

using BenchBox = cgmath::BBox3<double>;

constexpr size_t kItems = 100'000;

// Boxes up to a metre wide scattered over a 100 x 100 x 10 m block, like the faces of a large flat model.
std::vector<BenchBox> ScatteredBenchBoxes(size_t count) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> x(0.0, 100.0);
  std::uniform_real_distribution<double> z(0.0, 10.0);
  std::uniform_real_distribution<double> size(0.0, 1.0);
  std::vector<BenchBox> boxes;
  boxes.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const cgmath::Point3<double> low{x(random), x(random), z(random)};
    boxes.push_back({low, {low.x + size(random), low.y + size(random), low.z + size(random)}});
  }
  return boxes;
}

const BoxTree& BuiltTree() {
  static const BoxTree tree = [] {
    BoxTree built;
    built.Build(ScatteredBenchBoxes(kItems));
    return built;
  }();
  return tree;
}

void BM_BoxTreeBuild(benchmark::State& bench) {
  const std::vector<BenchBox> boxes = ScatteredBenchBoxes(kItems);
  for (auto _ : bench) {
    BoxTree tree;
    tree.Build(boxes);
    benchmark::DoNotOptimize(tree.nodes.data());
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(kItems));
}
BENCHMARK(BM_BoxTreeBuild)->Unit(benchmark::kMillisecond);

// Query boxes of the given edge length in centimetres at random places; the counter reports the items found.
void BM_BoxTreeQuery(benchmark::State& bench) {
  const BoxTree& tree = BuiltTree();
  const double size = static_cast<double>(bench.range(0)) / 100.0;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> x(0.0, 100.0);
  std::uniform_real_distribution<double> z(0.0, 10.0);
  size_t found = 0;
  for (auto _ : bench) {
    const cgmath::Point3<double> low{x(random), x(random), z(random)};
    const std::vector<size_t> items = tree.Query({low, {low.x + size, low.y + size, low.z + size}}, 1e-9);
    found += items.size();
    benchmark::DoNotOptimize(items.data());
  }
  bench.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BoxTreeQuery)->Arg(0)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace geometry
