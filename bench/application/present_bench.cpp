// The session's presentation of one frame on the large presented grid, 10,000 of its faces selected and all on one
// layer. Steady state: nothing changed since the last frame, so the lists, the Properties description and the
// selection's answers are shared. After a selection change: the selection's answers and the description are built
// again, the lists are still shared.
#include <benchmark/benchmark.h>

#include "PresentedGrid.h"
#include "application/presentation/PresentationState.h"

namespace application::bench {
namespace {

void BM_PresentUnchangedFrame(benchmark::State& state) {
  PresentedSession presented;
  for (auto _ : state) benchmark::DoNotOptimize(presented.session.BuildPresentation());
}
BENCHMARK(BM_PresentUnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentFrameAfterSelectionChange(benchmark::State& state) {
  PresentedSession presented;
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    presented.Select(flip ? presented.first : presented.second);
    flip = !flip;
    state.ResumeTiming();
    benchmark::DoNotOptimize(presented.session.BuildPresentation());
  }
}
BENCHMARK(BM_PresentFrameAfterSelectionChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace application::bench
