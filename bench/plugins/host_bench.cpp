// What the plugin host costs: loading the built-in plugins with and without 50 generated plugins beside them, the
// host going away with all of them loaded, and a call from plugin code into the host against a plain JavaScript
// call, 10^6 of each inside one command.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "application/document/Document.h"
#include "plugins/host/PluginDiscovery.h"
#include "plugins/host/PluginHost.h"
#include "scripting/Runtime.h"

namespace {

namespace fs = std::filesystem;

scripting::RunOptions LoadOptions() {
  scripting::RunOptions options;
  options.time_limit = std::chrono::milliseconds(60'000);
  options.memory_limit = scripting::kProgramMemoryLimit;
  return options;
}

// A plugins folder with `count` plugins, each registering a command and a change listener.
fs::path GeneratedPlugins(int count) {
  const fs::path folder =
      fs::temp_directory_path() / ("quarvel-host-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    const std::string id = "generated-" + std::to_string(i);
    fs::create_directories(folder / id);
    std::ofstream(folder / id / "plugin.json")
        << R"({"id": ")" << id << R"(", "name": "Generated", "version": "1.0.0", "apiVersion": 1})";
    std::ofstream(folder / id / "index.js") << "export function activate(context) {\n"
                                               "  context.registerCommand({ id: 'run', title: 'Run', run() {} });\n"
                                               "  context.onModelChanged(() => {});\n"
                                               "}\n";
  }
  return folder;
}

// The built-in plugins, then those in `folder`.
std::vector<plugins::PluginCandidate> BuiltInsAndFolder(const fs::path& folder) {
  std::vector<plugins::PluginCandidate> candidates = plugins::BuiltInPluginCandidates();
  for (plugins::PluginCandidate& candidate : plugins::ScanPluginFolder(folder)) candidates.push_back(candidate);
  return candidates;
}

// An "extensions.json" in which every built-in plugin is switched off, written by the host itself.
fs::path BuiltInsSwitchedOff(const fs::path& folder, document::Document& document) {
  const fs::path state = folder / "extensions.json";
  auto runtime = scripting::Runtime::Create();
  plugins::PluginHost host(runtime->get(), {}, state, {});
  const std::vector<plugins::PluginCandidate> built_ins = plugins::BuiltInPluginCandidates();
  host.Load(document, built_ins, LoadOptions());
  for (const plugins::PluginStatus& status : host.Statuses()) {
    if (!host.SetEnabled(document, status.manifest.id, false, LoadOptions())) std::abort();
  }
  return state;
}

// Making the host and loading every plugin, as the first frame after start-up does. Range 0 is the number of
// generated plugins beside the built-in ones; range 1 is 1 with the built-ins on and 0 with all of them off.
void BM_LoadPlugins(benchmark::State& state) {
  const fs::path folder = GeneratedPlugins(static_cast<int>(state.range(0)));
  const std::vector<plugins::PluginCandidate> candidates = BuiltInsAndFolder(folder);
  document::Document document(model::Model(), {});
  const fs::path extensions_file = state.range(1) == 1 ? fs::path() : BuiltInsSwitchedOff(folder, document);
  auto runtime = scripting::Runtime::Create();
  for (auto _ : state) {
    auto host = std::make_unique<plugins::PluginHost>(runtime->get(), fs::path(), extensions_file, fs::path());
    host->Load(document, candidates, LoadOptions());
    benchmark::DoNotOptimize(host->Statuses());
    // Start-up never stops its plugins again, so their engines' teardown is left out of the time.
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadPlugins)->Args({0, 1})->Args({50, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);

// The host going away with the built-ins and `range 0` generated plugins loaded, as the program's exit does.
void BM_UnloadPlugins(benchmark::State& state) {
  const fs::path folder = GeneratedPlugins(static_cast<int>(state.range(0)));
  const std::vector<plugins::PluginCandidate> candidates = BuiltInsAndFolder(folder);
  document::Document document(model::Model(), {});
  auto runtime = scripting::Runtime::Create();
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<plugins::PluginHost>(runtime->get(), fs::path(), fs::path(), fs::path());
    host->Load(document, candidates, LoadOptions());
    state.ResumeTiming();
    host.reset();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_UnloadPlugins)->Arg(50)->Unit(benchmark::kMillisecond);

// One command making 10^6 calls; range 0 picks a call into the host (1) or a plain JavaScript function (0).
void BM_MillionCalls(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("quarvel-host-bench-calls-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "caller");
  std::ofstream(folder / "caller" / "plugin.json")
      << R"({"id": "caller", "name": "Caller", "version": "1.0.0", "apiVersion": 1})";
  std::ofstream(folder / "caller" / "index.js")
      << "const plain = () => 'en';\n"
         "export function activate(context) {\n"
         "  let sink = '';\n"
         "  context.registerCommand({ id: 'host', title: 'Host', run() { for (let i = 0; i < 1e6; ++i) sink = "
         "context.locale; } });\n"
         "  context.registerCommand({ id: 'plain', title: 'Plain', run() { for (let i = 0; i < 1e6; ++i) sink = "
         "plain(); } });\n"
         "}\n";
  document::Document document(model::Model(), {});
  auto runtime = scripting::Runtime::Create();
  plugins::PluginHost host(runtime->get(), {}, {}, {});
  host.Load(document, plugins::ScanPluginFolder(folder), LoadOptions());
  const char* command = state.range(0) == 1 ? "host" : "plain";
  for (auto _ : state) {
    if (!host.RunCommand(document, "caller", command, LoadOptions())) std::abort();
  }
  state.counters["per_call_ns"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fs::remove_all(folder);
}
BENCHMARK(BM_MillionCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
