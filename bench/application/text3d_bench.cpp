// 3D text of 40 characters in the default face: the preview outline rebuilt on every keystroke, and the lettering
// built at depth 0.1 when it is placed.
#include <benchmark/benchmark.h>

#include <string_view>

#include "application/text3d/Text3d.h"
#include "model/ModelBuilder.h"

namespace {

constexpr std::string_view kText = "Quartz glyphs & BOWL 0123456789 oB8 @mx!";
static_assert(kText.size() == 40);

application::Text3dParameters Lettering() {
  return {.text = std::string(kText), .height = 0.5, .depth = 0.1, .upright = false, .font = ""};
}

void BM_Build3dTextOutline(benchmark::State& state) {
  const application::Text3dParameters parameters = Lettering();
  for (auto _ : state) benchmark::DoNotOptimize(application::Build3dTextOutline(parameters));
}
BENCHMARK(BM_Build3dTextOutline)->Unit(benchmark::kMillisecond);

void BM_Build3dText(benchmark::State& state) {
  const application::Text3dParameters parameters = Lettering();
  model::ModelBuilder builder;
  const model::Model document = std::move(builder.Build().value());
  for (auto _ : state) benchmark::DoNotOptimize(application::Build3dText(parameters, document, true));
}
BENCHMARK(BM_Build3dText)->Unit(benchmark::kMillisecond);

}  // namespace
