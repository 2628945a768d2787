// Reading a material file whose image is 32 MiB, beside unpacking the same archive alone: the reader's own work
// (parsing material.json and taking the entry's bytes) should stay a small part of the whole.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "LargeMaterialFile.h"
#include "foundation/zip/ReadArchive.h"
#include "interchange/materialfile/MaterialFileIo.h"

namespace {

const std::vector<uint8_t>& Archive() {
  static const std::vector<uint8_t> archive = bench_fixtures::LargeMaterialFile();
  return archive;
}

void BM_ReadMaterialFile32MiB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(materialfile::ReadMaterialFile(Archive()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Archive().size()));
}
BENCHMARK(BM_ReadMaterialFile32MiB)->Unit(benchmark::kMillisecond);

void BM_ReadArchive32MiB(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zip::ReadArchive(Archive(), {.maxEntries = 16, .maxUnpackedBytes = 176'160'768}, zip::PathSeparators::kSlash));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Archive().size()));
}
BENCHMARK(BM_ReadArchive32MiB)->Unit(benchmark::kMillisecond);

}  // namespace
