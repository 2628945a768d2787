// Reading SKP files of the older single-file format in-process: a large model to a converted model (and its parse,
// the walk within it and the conversion apart), the same sizes written as a zip file beside it, and a file whose
// right slot-base candidate is the last of 10,000.
#include <benchmark/benchmark.h>

#include "assembly/detail/Assembly.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "legacy/detail/WalkLegacyArchive.h"
#include "openskp/ParseError.h"
#include "writer/LargeModel.h"
#include "writer/LegacyWriter.h"

namespace {

constexpr uint32_t kDefinitions = 200, kPatchSide = 10;

void Open(benchmark::State& state, const skpwriter::Bytes& file) {
  for (auto _ : state) {
    auto converted = openskp::ConvertSkpModel(openskp::load_skp_document(file, {}));
    if (!converted) state.SkipWithError(converted.error().message.c_str());
    benchmark::DoNotOptimize(converted);
  }
  state.counters["file_KiB"] = static_cast<double>(file.size()) / 1024;
}

void BM_OpenOlderFormat(benchmark::State& state) {
  static const skpwriter::Bytes file = skpwriter::legacy::LegacyLargeModelFile(kDefinitions, kPatchSide);
  Open(state, file);
}
BENCHMARK(BM_OpenOlderFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenZipFormat(benchmark::State& state) {
  static const skpwriter::Bytes file = skpwriter::LargeModelFile(kDefinitions, kPatchSide);
  Open(state, file);
}
BENCHMARK(BM_OpenZipFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two halves of BM_OpenOlderFormat apart: reading the file into a document, and converting that document.
void BM_ParseOlderFormat(benchmark::State& state) {
  static const skpwriter::Bytes file = skpwriter::legacy::LegacyLargeModelFile(kDefinitions, kPatchSide);
  for (auto _ : state) benchmark::DoNotOptimize(openskp::load_skp_document(file, {}));
}
BENCHMARK(BM_ParseOlderFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walk of the archive alone, the part of the parse that runs on one thread (the archive's teardown included).
void BM_WalkOlderFormat(benchmark::State& state) {
  static const skpwriter::Bytes file = skpwriter::legacy::LegacyLargeModelFile(kDefinitions, kPatchSide);
  for (auto _ : state) benchmark::DoNotOptimize(openskp::walk_legacy_archive(file, {}));
}
BENCHMARK(BM_WalkOlderFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertOlderFormat(benchmark::State& state) {
  static const openskp::SkpDocument document =
      openskp::load_skp_document(skpwriter::legacy::LegacyLargeModelFile(kDefinitions, kPatchSide), {});
  for (auto _ : state) {
    auto converted = openskp::ConvertSkpModel(document);
    if (!converted) state.SkipWithError(converted.error().message.c_str());
    benchmark::DoNotOptimize(converted);
  }
}
BENCHMARK(BM_ConvertOlderFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every wrong candidate reads all layers before failing, until the trials' read budget ends the walk.
void BM_SlotBaseLastOf10000Layers(benchmark::State& state) {
  static const skpwriter::Bytes file = skpwriter::legacy::LegacyManyLayersFile(10'000);
  bool opened = false;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(openskp::walk_legacy_archive(file, {}));
      opened = true;
    } catch (const openskp::SkpParseError&) {
      opened = false;
    }
  }
  state.counters["opened"] = opened;
  state.counters["file_KiB"] = static_cast<double>(file.size()) / 1024;
}
BENCHMARK(BM_SlotBaseLastOf10000Layers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
