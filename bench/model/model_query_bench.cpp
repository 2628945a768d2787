// Handle resolution and the per-context query indices on large models: a query touching k results should cost
// in proportion to k, not to the size of the model.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/ResolveRecord.h"
#include "model/Entity.h"

namespace model::detail {
namespace {

// A lattice of side^3 vertices one metre apart, and an edge from every vertex with an even x to its +x neighbour:
// side 100 gives 1,000,000 vertices and 500,000 edges.
struct Lattice {
  int side = 0;
  std::shared_ptr<ModelState> state = std::make_shared<ModelState>();
  std::vector<EntityId> vertices;
  std::vector<EntityId> edges;

  EntityId VertexAt(int x, int y, int z) const { return vertices[static_cast<size_t>((x * side + y) * side + z)]; }
};

EntityId Append(ModelState& state, EntityType type, EntityPayload payload) {
  const EntityId id = state.entities.Append({type, false, std::move(payload)});
  state.MemberList(0, MemberListOfType(type)).Insert(id);
  if (IsElementType(type)) state.contexts[0].elements.Insert(id);
  return id;
}

std::unique_ptr<Lattice> BuildLattice(int side) {
  auto lattice = std::make_unique<Lattice>();
  lattice->side = side;
  ModelState& state = *lattice->state;
  const auto count = static_cast<uint64_t>(side) * side * side;
  state.entities.Reserve(count + count / 2);
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      for (int z = 0; z < side; ++z) {
        lattice->vertices.push_back(
            Append(state, EntityType::kVertex, VertexRecord{{double(x), double(y), double(z)}}));
      }
    }
  }
  for (int x = 0; x + 1 < side; x += 2) {
    for (int y = 0; y < side; ++y) {
      for (int z = 0; z < side; ++z) {
        EdgeRecord edge;
        edge.start = lattice->VertexAt(x, y, z);
        edge.end = lattice->VertexAt(x + 1, y, z);
        lattice->edges.push_back(Append(state, EntityType::kEdge, std::move(edge)));
      }
    }
  }
  state.RebuildOwnerTable();
  // Build every index once, outside the timed loops.
  state.EdgesAtVertex(0, lattice->vertices[0]);
  state.EdgeUsesAtEdge(0, lattice->edges[0]);
  state.VerticesInBox(0, {{0, 0, 0}, {0, 0, 0}});
  return lattice;
}

Lattice& LatticeOfSide(int side) {
  static std::map<int, std::unique_ptr<Lattice>> lattices;
  auto& lattice = lattices[side];
  if (lattice == nullptr) lattice = BuildLattice(side);
  return *lattice;
}

void BM_ResolveRecord(benchmark::State& bench) {
  Lattice& lattice = LatticeOfSide(100);
  const std::weak_ptr<ModelState> weak = lattice.state;
  std::mt19937_64 random(1);
  std::uniform_int_distribution<uint64_t> pick(0, lattice.state->entities.Count() - 1);
  for (auto _ : bench) benchmark::DoNotOptimize(ResolveRecord(weak, EntityId{pick(random)}, false));
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_ResolveRecord);

// Each call names the other model, so every resolution misses the per-thread cache and locks the reference.
void BM_ResolveRecordAlternatingModels(benchmark::State& bench) {
  Lattice& lattice = LatticeOfSide(100);
  auto other = std::make_shared<ModelState>();
  other->entities.Append({EntityType::kVertex, false, VertexRecord{}});
  const std::weak_ptr<ModelState> models[2] = {lattice.state, other};
  uint64_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(ResolveRecord(models[i & 1], EntityId{0}, false));
    ++i;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_ResolveRecordAlternatingModels);

void BM_HandleIsValid(benchmark::State& bench) {
  Lattice& lattice = LatticeOfSide(100);
  std::mt19937_64 random(2);
  std::uniform_int_distribution<size_t> pick(0, lattice.edges.size() - 1);
  for (auto _ : bench) {
    const Entity edge(lattice.state, lattice.edges[pick(random)], EntityType::kEdge);
    benchmark::DoNotOptimize(edge.IsValid());
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_HandleIsValid);

// Argument: the lattice side (50: 125,000 vertices; 100: 1,000,000 vertices).
void BM_EdgesAtVertex(benchmark::State& bench) {
  Lattice& lattice = LatticeOfSide(static_cast<int>(bench.range(0)));
  std::mt19937_64 random(3);
  std::uniform_int_distribution<size_t> pick(0, lattice.vertices.size() - 1);
  for (auto _ : bench) benchmark::DoNotOptimize(lattice.state->EdgesAtVertex(0, lattice.vertices[pick(random)]).size());
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_EdgesAtVertex)->Arg(50)->Arg(100);

// One vertex moves, then its edges are asked for: the query applies one pending note, whatever the model's size.
void BM_MoveVertexThenQuery(benchmark::State& bench) {
  Lattice& lattice = LatticeOfSide(static_cast<int>(bench.range(0)));
  ModelState& state = *lattice.state;
  std::mt19937_64 random(4);
  std::uniform_int_distribution<size_t> pick(0, lattice.vertices.size() - 1);
  for (auto _ : bench) {
    const EntityId vertex = lattice.vertices[pick(random)];
    auto& position = state.entities[vertex].payload.Get<VertexRecord>().position;
    position.z += 0.25;
    state.NoteRecordChange(vertex, EntityType::kVertex);
    benchmark::DoNotOptimize(state.EdgesInBox(0, {position, position}).size());
    position.z -= 0.25;
    state.NoteRecordChange(vertex, EntityType::kVertex);
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_MoveVertexThenQuery)->Arg(50)->Arg(100);

// Arguments: the lattice side and the box's edge length in metres; the box holds about length^3 vertices.
template <bool kEdges>
void BoxQuery(benchmark::State& bench) {
  Lattice& lattice = LatticeOfSide(static_cast<int>(bench.range(0)));
  const double length = static_cast<double>(bench.range(1)) - 0.5;
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> corner(0, lattice.side - length - 1);
  uint64_t results = 0;
  for (auto _ : bench) {
    const Point3 min{corner(random), corner(random), corner(random)};
    const BBox3 box{min, {min.x + length, min.y + length, min.z + length}};
    const auto found = kEdges ? lattice.state->EdgesInBox(0, box) : lattice.state->VerticesInBox(0, box);
    results += found.size();
  }
  bench.counters["results"] = benchmark::Counter(static_cast<double>(results), benchmark::Counter::kAvgIterations);
  bench.SetItemsProcessed(static_cast<int64_t>(results));
}

void BM_VerticesInBox(benchmark::State& bench) {
  BoxQuery<false>(bench);
}
void BM_EdgesInBox(benchmark::State& bench) {
  BoxQuery<true>(bench);
}
BENCHMARK(BM_VerticesInBox)->ArgsProduct({{50, 100}, {1, 3, 10, 20}});
BENCHMARK(BM_EdgesInBox)->ArgsProduct({{50, 100}, {1, 3, 10, 20}});

// The first query after an invalidation rebuilds from the member lists: the one cost that grows with the model.
void BM_RebuildEdgeIndexAndGrid(benchmark::State& bench) {
  Lattice& lattice = LatticeOfSide(static_cast<int>(bench.range(0)));
  for (auto _ : bench) {
    lattice.state->InvalidateContext(0);
    benchmark::DoNotOptimize(lattice.state->EdgesInBox(0, {{1, 1, 1}, {2, 2, 2}}).size());
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(lattice.vertices.size() + lattice.edges.size()));
}
BENCHMARK(BM_RebuildEdgeIndexAndGrid)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace model::detail
