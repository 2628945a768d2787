// The polygons of a line of 3D text and the layout of a label, in the installed DejaVu Sans: what placing or
// editing text costs before extrusion.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/files/WholeFile.h"
#include "foundation/fonts/TextOutlines.h"

namespace {

const fonts::FontFace& DejaVuSans() {
  static const std::unique_ptr<fonts::FontFace> face = [] {
    auto loaded = std::make_unique<fonts::FontFace>();
    const std::string bytes = ReadFileToString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    loaded->bytes.assign(bytes.begin(), bytes.end());
    stbtt_InitFont(&loaded->info, loaded->bytes.data(), 0);
    loaded->info.gpos = 0;
    stbtt_GetFontVMetrics(&loaded->info, &loaded->ascent, &loaded->descent, &loaded->lineGap);
    return loaded;
  }();
  return *face;
}

constexpr std::string_view kText = "Quartz glyphs, 0123456789\nBOWL & @ sign";

void BM_BuildTextPolygons(benchmark::State& state) {
  const fonts::FontFace& face = DejaVuSans();
  for (auto _ : state) benchmark::DoNotOptimize(fonts::BuildTextPolygons(kText, 1, 0.0025, face));
}
BENCHMARK(BM_BuildTextPolygons);

void BM_LayOutText(benchmark::State& state) {
  const fonts::FontFace& face = DejaVuSans();
  for (auto _ : state) benchmark::DoNotOptimize(fonts::LayOutText(kText, face));
}
BENCHMARK(BM_LayOutText);

}  // namespace
