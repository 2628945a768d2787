// Planar regions traced from the edges of a square grid of 100 to 100,000 cells: the cost per cell should stay
// about the same as the grid grows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/detail/RecordStore.h"
#include "derived/detail/PlanarRegions.h"

namespace model::detail {
namespace {

// The vertices and edges of a side x side grid of unit cells, each inner edge shared by two cells.
struct GridEdges {
  RecordStore records;
  std::vector<EntityId> edges;
};

GridEdges MakeGridEdges(int side) {
  GridEdges grid;
  std::vector<EntityId> vertices;
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) {
      const cgmath::Point3<double> position{double(x), double(y), 0.0};
      vertices.push_back(grid.records.Append({EntityType::kVertex, false, VertexRecord{position}}));
    }
  }
  const auto vertex = [&](int x, int y) { return vertices[static_cast<size_t>(y * (side + 1) + x)]; };
  const auto link = [&](EntityId a, EntityId b) {
    EdgeRecord edge;
    edge.start = a;
    edge.end = b;
    grid.edges.push_back(grid.records.Append({EntityType::kEdge, false, std::move(edge)}));
  };
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) {
      if (x < side) link(vertex(x, y), vertex(x + 1, y));
      if (y < side) link(vertex(x, y), vertex(x, y + 1));
    }
  }
  return grid;
}

void BM_PlanarRegionsOfAGrid(benchmark::State& bench) {
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(bench.range(0)))));
  const GridEdges grid = MakeGridEdges(side);
  const Plane plane = MakeNormalFrame({0, 0, 0}, {0, 0, 1});
  for (auto _ : bench) {
    const std::vector<PlanarRegion> regions = DiscoverPlanarRegions(grid.records, grid.edges, plane);
    benchmark::DoNotOptimize(regions.data());
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(side) * side);
}
BENCHMARK(BM_PlanarRegionsOfAGrid)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::detail
