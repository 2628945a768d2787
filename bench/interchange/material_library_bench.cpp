// The frame in which the material library takes a finished download of the largest material: it checks the digest and
// reads the file on the application thread, so it should cost little beyond hashing and reading the bytes alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LargeMaterialFile.h"
#include "foundation/hash/Sha256.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "interchange/materiallibrary/Library.h"

namespace {

namespace fs = std::filesystem;
using materiallibrary::Library;
using materiallibrary::LibraryResult;

const std::vector<uint8_t>& Download() {
  static const std::vector<uint8_t> bytes = bench_fixtures::LargeMaterialFile();
  return bytes;
}

const std::vector<uint8_t>& IndexBytes() {
  static const std::vector<uint8_t> bytes = [] {
    const std::string text = R"({"format": "quarvel-material-library", "version": 1, "materials": [{"id": "large", )"
                             R"("name": "Large", "sha256": ")" +
                             hash::Sha256Hex(Download()) + "\"}]}";
    return std::vector<uint8_t>(text.begin(), text.end());
  }();
  return bytes;
}

// Answers the index at once and the material with the bytes the benchmark hands it.
class PreparedSource final : public materiallibrary::LibrarySource {
 public:
  uint64_t Request(std::string item) override {
    ++last_id_;
    if (item == "index.json") finished_.push_back({last_id_, IndexBytes()});
    return last_id_;
  }
  std::vector<LibraryResult> TakeCompleted() override { return std::exchange(finished_, {}); }
  void FinishLatest(std::vector<uint8_t> bytes) { finished_.push_back({last_id_, std::move(bytes)}); }

 private:
  uint64_t last_id_ = 0;
  std::vector<LibraryResult> finished_;
};

// One Update per iteration that takes the 33 MiB answer; making the library and copying the answer are not timed.
void RunUpdateTakingDownload(benchmark::State& state, const fs::path& cache) {
  std::optional<Library> library;
  for (auto _ : state) {
    state.PauseTiming();
    library.reset();
    if (!cache.empty()) fs::remove_all(cache);
    auto owned = std::make_unique<PreparedSource>();
    PreparedSource& source = *owned;
    library.emplace(std::move(owned), cache);
    library->Update();
    library->RequestDownload(0);
    source.FinishLatest(Download());
    state.ResumeTiming();
    library->Update();
    state.PauseTiming();
    if (library->GetMaterial(0) == nullptr) state.SkipWithError("the download was not taken");
    state.ResumeTiming();
  }
  library.reset();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Download().size()));
}

void BM_UpdateTakingDownload33MiB(benchmark::State& state) {
  RunUpdateTakingDownload(state, fs::path());
}
BENCHMARK(BM_UpdateTakingDownload33MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a cache folder: the file is also written and flushed to disk.
void BM_UpdateTakingDownload33MiBIntoCache(benchmark::State& state) {
  const fs::path cache = fs::temp_directory_path() / ("material-library-bench-" + std::to_string(getpid()));
  RunUpdateTakingDownload(state, cache);
  fs::remove_all(cache);
}
BENCHMARK(BM_UpdateTakingDownload33MiBIntoCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the digest and the reader alone.
void BM_Sha256AndReadMaterialFile33MiB(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(hash::Sha256Hex(Download()));
    benchmark::DoNotOptimize(materialfile::ReadMaterialFile(Download()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Download().size()));
}
BENCHMARK(BM_Sha256AndReadMaterialFile33MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
