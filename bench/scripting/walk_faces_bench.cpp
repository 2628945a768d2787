// A script counting the faces of the million-triangle wavy grid, under the program's 1 GiB script budget: walking
// the root entities with `for … of`, reading them by index from the array `toArray` gives, and through `at`.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "WavyGrid.h"
#include "application/document/Document.h"
#include "scripting/RunOptions.h"
#include "scripting/Runtime.h"

namespace {

constexpr int kFaces = 2 * bench_fixtures::kCells * bench_fixtures::kCells;

// Throws unless the count is right, so a run that only appears to finish fails the benchmark.
std::string CountingScript(const std::string& loop) {
  return "const ents = quarvel.activeModel.entities;\nlet faces = 0;\n" + loop +
         "\nif (faces !== " + std::to_string(kFaces) + ") throw new Error(`counted ${faces} faces`);\n";
}

void RunCount(benchmark::State& state, const std::string& loop) {
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("quarvel-walk-faces-" + std::to_string(::getpid()) + ".js");
  std::ofstream(script) << CountingScript(loop);
  document::Document document(bench_fixtures::WavyGrid(), {});
  auto runtime = scripting::Runtime::Create();
  scripting::RunOptions options;
  options.memory_limit = scripting::kProgramMemoryLimit;
  bool counted = true;
  for (auto _ : state) counted = counted && (*runtime)->RunFile(document, script, options).has_value();
  std::error_code ignored;
  std::filesystem::remove(script, ignored);
  if (!counted) state.SkipWithError("the script failed");
}

void BM_ScriptCountFacesForOf(benchmark::State& state) {
  RunCount(state, "for (const entity of ents) if (entity.type === 'Face') faces++;");
}
BENCHMARK(BM_ScriptCountFacesForOf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ScriptCountFacesByIndex(benchmark::State& state) {
  RunCount(state,
           "const all = ents.toArray();\nfor (let i = 0; i < all.length; i++) if (all[i].type === 'Face') faces++;");
}
BENCHMARK(BM_ScriptCountFacesByIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// `Entities.at` on the context itself: each call reads the element list the previous one left, unless an edit came
// between them.
void BM_ScriptCountFacesByAt(benchmark::State& state) {
  RunCount(state, "for (let i = 0, n = ents.length; i < n; i++) if (ents.at(i).type === 'Face') faces++;");
}
BENCHMARK(BM_ScriptCountFacesByAt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
