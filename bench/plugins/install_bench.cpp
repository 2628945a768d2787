// What installing a plugin costs: reading and checking a 10 MB zip archive of 200 files, installing it with every
// flush, and starting it; then the check of the installed files at the next start-up, and the digest alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "application/document/Document.h"
#include "foundation/zip/WriteArchive.h"
#include "plugins/host/PluginDiscovery.h"
#include "plugins/host/PluginHost.h"
#include "plugins/host/PluginPackage.h"
#include "scripting/Runtime.h"

namespace {

namespace fs = std::filesystem;

// Counts every entry of the archive, the manifest and the entry module included, so 198 data files
// remain: 198 * 50,000 = 9,900,000 random bytes.
constexpr size_t kFiles = 200;
constexpr size_t kBytesPerFile = 50'000;  // 200 of them: 10 MB

scripting::RunOptions Options() {
  scripting::RunOptions options;
  options.time_limit = std::chrono::milliseconds(60'000);
  options.memory_limit = scripting::kProgramMemoryLimit;
  return options;
}

// The process id keeps two runs at once apart, and `name` keeps the benchmarks of one run apart.
// Ids get reused, so a folder left by an earlier run is emptied first.
fs::path BenchFolder(std::string_view name) {
  const fs::path folder =
      fs::temp_directory_path() / ("quarvel-install-bench-" + std::to_string(::getpid()) + "-" + std::string(name));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A plugin whose entry module registers one command, beside 199 data files of random bytes.
std::vector<zip::Entry> LargePlugin() {
  const std::string manifest = R"({"id": "large", "name": "Large", "version": "1.0.0", "apiVersion": 1})";
  const std::string source =
      "export function activate(context) { context.registerCommand({ id: 'run', "
      "title: 'Run', run() {} }); }\n";
  std::vector<zip::Entry> entries = {{"large/plugin.json", {manifest.begin(), manifest.end()}},
                                     {"large/index.js", {source.begin(), source.end()}}};
  // The fixed seed gives the same bytes on every run, so timings compare like with like. Random
  // bytes hardly compress, which keeps the archive near its unpacked size.
  std::mt19937 random(7);
  while (entries.size() < kFiles) {
    std::vector<uint8_t> data(kBytesPerFile);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    // The size before the push names the file, so names are unique and run from 2.bin to 199.bin.
    entries.push_back({"large/data/" + std::to_string(entries.size()) + ".bin", std::move(data)});
  }
  return entries;
}

fs::path WriteLargeZip(const fs::path& folder) {
  const std::vector<uint8_t> bytes = *zip::WriteArchive(LargePlugin());
  const fs::path path = folder / "large.zip";
  // The stream is a temporary, so it closes at the end of this statement and the file is complete
  // before its path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// From the chosen file to the running plugin: read, check, install with its flushes, start.
void BM_InstallLargeZip(benchmark::State& state) {
  const fs::path folder = BenchFolder("install");
  const fs::path zip = WriteLargeZip(folder);
  document::Document document(model::Model(), {});
  auto runtime = scripting::Runtime::Create();
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration must install afresh: the files and the record left by the previous one go
    // first, untimed. The zip lies beside "plugins", not in it, and so survives.
    fs::remove_all(folder / "plugins");
    fs::remove(folder / "extensions.json");
    auto host =
        std::make_unique<plugins::PluginHost>(runtime->get(), fs::path(), folder / "extensions.json", fs::path());
    host->Load(document, {}, Options());
    state.ResumeTiming();
    const auto package = plugins::ReadPluginPackage(zip);
    if (!package || !host->Install(document, *package, folder / "plugins", Options())) std::abort();
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  fs::remove_all(folder);
}
// Waiting for the disk takes no processor time, so the wall clock is what counts here.
BENCHMARK(BM_InstallLargeZip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The installed plugin at start-up: listing its folder, its digest against the install record, the start.
void BM_StartInstalledLargePlugin(benchmark::State& state) {
  const fs::path folder = BenchFolder("start");
  document::Document document(model::Model(), {});
  auto runtime = scripting::Runtime::Create();
  {
    plugins::PluginHost host(runtime->get(), {}, folder / "extensions.json", {});
    host.Load(document, {}, Options());
    const auto package = plugins::ReadPluginPackage(WriteLargeZip(folder));
    if (!package || !host.Install(document, *package, folder / "plugins", Options())) std::abort();
  }
  // Scanned once, ahead of the loop: an iteration times making a host and loading these
  // candidates.
  const std::vector<plugins::PluginCandidate> candidates = plugins::ScanPluginFolder(folder / "plugins");
  for (auto _ : state) {
    auto host =
        std::make_unique<plugins::PluginHost>(runtime->get(), fs::path(), folder / "extensions.json", fs::path());
    host->Load(document, candidates, Options());
    // The large plugin is the one candidate, so its status comes first. A plugin that failed to
    // start would give a meaningless time, hence the abort.
    if (host->Statuses().at(0).error) std::abort();
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_StartInstalledLargePlugin)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageDigest(benchmark::State& state) {
  // Built from the entries directly, with no zip involved, and before the loop, so that only the
  // digest is timed.
  std::vector<plugins::PackageFile> files;
  for (const zip::Entry& entry : LargePlugin()) files.push_back({entry.name, {entry.data.begin(), entry.data.end()}});
  size_t bytes = 0;
  for (const plugins::PackageFile& file : files) bytes += file.contents.size();
  for (auto _ : state) benchmark::DoNotOptimize(plugins::ComputePackageDigest(files));
  // `bytes` is the total for one digest; times the iterations it gives the throughput in bytes per
  // second.
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_PackageDigest)->Unit(benchmark::kMillisecond);

}  // namespace
