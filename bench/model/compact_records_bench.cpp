// What opening the million-triangle wavy grid would gain if one record kind left the general record store for a
// compact table of its own: the grid's 2,999,094 edge uses placed as the open places them (a 48-byte record each in
// the store's chunks, plus the context's list of their ids), beside the same uses in a table of 12 bytes each, whose
// row numbers are the ids, so that it needs no list.
//
// Both start from fresh memory, as an open does; the first touch of fresh pages is most of the cost. Run each
// benchmark in a process of its own (--benchmark_filter), since memory the first one frees would be reused by the
// second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/detail/RecordStore.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/EntityType.h"
#include "model/Id.h"

namespace model::bench {
namespace {

// The wavy grid's counts: 707 x 707 squares of two triangles each, three uses per triangle's loop.
constexpr uint64_t kLoops = 2ULL * 707 * 707;
constexpr uint64_t kUsesPerLoop = 3;
constexpr uint64_t kUses = kLoops * kUsesPerLoop;

// One edge use as a compact table would keep it: the edge's id with the direction in its top bit, the loop and the
// face. Ids of a model held in memory fit in 31 bits.
struct CompactEdgeUse {
  uint32_t edge_and_direction;
  uint32_t loop;
  uint32_t face;
};
static_assert(sizeof(CompactEdgeUse) == 12);

struct UseSource {
  uint64_t edge;
  bool reversed;
};

// What the open reads from the file for each use: its edge and direction. Built once, before the timing.
const std::vector<UseSource>& Sources() {
  static const std::vector<UseSource> sources = [] {
    std::vector<UseSource> made(kUses);
    for (uint64_t use = 0; use < kUses; ++use) made[use] = {use / 2, use % 2 == 1};
    return made;
  }();
  return sources;
}

// The uses take the first ids, so that both layouts hold them in one run; the loops and faces follow.
uint64_t UseId(uint64_t loop, uint64_t k) {
  return loop * kUsesPerLoop + k;
}
uint64_t LoopId(uint64_t loop) {
  return kUses + loop;
}
uint64_t FaceId(uint64_t loop) {
  return kUses + kLoops + loop;
}

void BM_PlaceEdgeUsesAsRecords(benchmark::State& state) {
  const std::vector<UseSource>& sources = Sources();
  for (auto _ : state) {
    detail::RecordStore records;
    records.MakeRoom(kUses);
    // The context's list of its uses, written by the threads that place them.
    const auto members = std::make_unique_for_overwrite<uint64_t[]>(kUses);
    parallel::ParallelFor(kLoops, [&](size_t begin, size_t end) {
      for (size_t loop = begin; loop < end; ++loop) {
        for (uint64_t k = 0; k < kUsesPerLoop; ++k) {
          const UseSource& source = sources[loop * kUsesPerLoop + k];
          const detail::EdgeUseRecord use{.edge = EntityId(source.edge),
                                          .reversed = source.reversed,
                                          .loop = EntityId(LoopId(loop)),
                                          .face = EntityId(FaceId(loop))};
          records.Place(EntityId(UseId(loop, k)), {EntityType::kEdgeUse, false, use});
          members[UseId(loop, k)] = UseId(loop, k);
        }
      }
    });
    benchmark::DoNotOptimize(members.get());
    benchmark::ClobberMemory();
    // The records own no memory, so they may go uncounted.
    state.PauseTiming();
    records.RaiseCount(0);
    state.ResumeTiming();
  }
  state.counters["bytes_per_use"] = sizeof(detail::EntityRecord) + sizeof(EntityId);
}
BENCHMARK(BM_PlaceEdgeUsesAsRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PlaceEdgeUsesCompact(benchmark::State& state) {
  const std::vector<UseSource>& sources = Sources();
  for (auto _ : state) {
    const auto table = std::make_unique_for_overwrite<CompactEdgeUse[]>(kUses);
    parallel::ParallelFor(kLoops, [&](size_t begin, size_t end) {
      for (size_t loop = begin; loop < end; ++loop) {
        for (uint64_t k = 0; k < kUsesPerLoop; ++k) {
          const UseSource& source = sources[loop * kUsesPerLoop + k];
          table[UseId(loop, k)] = {
              .edge_and_direction = static_cast<uint32_t>(source.edge) | (source.reversed ? 0x8000'0000U : 0U),
              .loop = static_cast<uint32_t>(LoopId(loop)),
              .face = static_cast<uint32_t>(FaceId(loop))};
        }
      }
    });
    benchmark::DoNotOptimize(table.get());
    benchmark::ClobberMemory();
  }
  state.counters["bytes_per_use"] = sizeof(CompactEdgeUse);
}
BENCHMARK(BM_PlaceEdgeUsesCompact)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace model::bench
