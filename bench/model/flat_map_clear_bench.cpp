// Clearing and refilling a flat hash map: a few entries after one huge fill should cost what a few entries cost,
// and a table refilled to the same large size after every clear should keep its array rather than take a new one.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/detail/FlatMap.h"

namespace model::detail {
namespace {

using Map = FlatMap<uint64_t, uint64_t>;

void Fill(Map& map, uint64_t count) {
  for (uint64_t key = 0; key < count; ++key) map[key] = key;
}

uint64_t Walk(const Map& map) {
  uint64_t sum = 0;
  map.ForEach([&sum](uint64_t, uint64_t value) { sum += value; });
  return sum;
}

// One fill of 4,000,000 entries, then rounds of clearing, filling ten entries and walking them.
void BM_SmallFillsAfterAHugeOne(benchmark::State& state) {
  Map map;
  Fill(map, 4'000'000);
  for (auto _ : state) {
    map.Clear();
    Fill(map, 10);
    benchmark::DoNotOptimize(Walk(map));
  }
  state.counters["slots"] = static_cast<double>(map.SlotCount());
}
BENCHMARK(BM_SmallFillsAfterAHugeOne)->Unit(benchmark::kMicrosecond);

// The same large fill after every clear; "moves" counts the rounds whose table was not the last one's.
void BM_RepeatedLargeFills(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  Map map;
  Fill(map, count);
  const uint64_t* first = map.Find(0);
  int64_t moves = 0;
  for (auto _ : state) {
    map.Clear();
    Fill(map, count);
    const uint64_t* now = map.Find(0);
    moves += now != first ? 1 : 0;
    first = now;
    benchmark::DoNotOptimize(Walk(map));
  }
  state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_RepeatedLargeFills)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::detail
