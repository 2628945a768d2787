// The polygons of a line of 3D text and the layout of a label, in the default face: what placing or editing text
// costs before extrusion.
#include <benchmark/benchmark.h>

#include "foundation/fonts/FontResolution.h"
#include "foundation/fonts/TextOutlines.h"

namespace {

constexpr std::string_view kText = "Quartz glyphs, 0123456789\nBOWL & @ sign";

void BM_BuildTextPolygons(benchmark::State& state) {
  const fonts::FontFace& face = *fonts::DefaultFontFace();
  for (auto _ : state) benchmark::DoNotOptimize(fonts::BuildTextPolygons(kText, 1, 0.0025, face));
}
BENCHMARK(BM_BuildTextPolygons);

void BM_LayOutText(benchmark::State& state) {
  const fonts::FontFace& face = *fonts::DefaultFontFace();
  for (auto _ : state) benchmark::DoNotOptimize(fonts::LayOutText(kText, face));
}
BENCHMARK(BM_LayOutText);

}  // namespace
