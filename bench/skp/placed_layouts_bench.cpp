// Copies of one square laid out in ways that should cost what the same copies spread out and shallow cost: copies
// standing on one spot, on a few spots, placed through fan-outs of many levels whose copies pile up on one spot per
// level, and a million copies under a chain of single placements 3, 64 or 255 definitions deep. Each file is written
// by the tests' SKP writer and saved as a project by the program's own save; then
// - BM_SavePlacedLayout times File > Save of the model opened from the file (range 1: from its project),
// - BM_FirstPicturePlacedLayout times fresh `quarvel <file> --snapshot-viewport <png>` runs, the file or its project,
// - BM_BackgroundOpenPlacedLayout times fresh `quarvel <file> --run-script <empty> --background` runs,
// each with the processes' peak resident memory where they run apart. The copies on a grid, and the shallow files,
// are what the others are held to (within 2x; memory within 1.5x for the deep chains).
//
// QUARVEL_BENCH_QUICK=1 writes a few hundred copies per file and runs each once: the test build runs it so, to show
// that every layout still opens, saves and draws.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ProgramRun.h"
#include "SnapshotRuns.h"
#include "application/document/DocumentBuilding.h"
#include "model/project/ProjectFiles.h"
#include "writer/PlacedFaceTree.h"
#include "writer/PlacedPatches.h"

namespace {

bool Quick() {
  const char* quick = std::getenv("QUARVEL_BENCH_QUICK");
  return quick != nullptr && std::string_view(quick) == "1";
}

// The copies of the flat layouts, and the levels of the fan-outs and of their shallow files: 2^(levels - 1) copies.
uint32_t FlatCopies() {
  return Quick() ? 256 : 32'768;
}
std::array<int, 2> FanOutLevels() {
  return Quick() ? std::array{7, 9} : std::array{16, 18};
}
// The square's width apart: the squares of a level's two copies, or of a flat file's spots, touch and never overlap.
constexpr skpwriter::Corner kSpotStep{1.25, 0, 0};
constexpr uint32_t kSpots = 16;

// Each level places the next twice, one square's step apart: the copies pile up on one spot per level.
std::vector<skpwriter::PlacedLevel> FanOut(int levels) {
  std::vector<skpwriter::PlacedLevel> placed(static_cast<size_t>(levels), {2, kSpotStep, 0});
  placed.front().copies = 1;
  return placed;
}

// Three levels placing as many copies as the fan-out of `levels`, laid out on a grid.
std::vector<skpwriter::PlacedLevel> Shallow(int levels) {
  const int doublings = levels - 1;
  const auto power = [](int exponent) { return uint32_t{1} << exponent; };
  const std::vector<uint32_t> copies{power(doublings / 3), power((doublings + 1) / 3), power((doublings + 2) / 3)};
  return skpwriter::GridLevels(copies);
}

// 98 x 100 x 100 copies on a grid (a million placements counted through the chain, the most a file may place)
// below `chain` definitions that each place the next once.
std::vector<skpwriter::PlacedLevel> UnderChain(int chain) {
  const std::vector<uint32_t> copies =
      Quick() ? std::vector<uint32_t>{10, 10, 10} : std::vector<uint32_t>{98, 100, 100};
  std::vector<skpwriter::PlacedLevel> levels(static_cast<size_t>(chain), skpwriter::PlacedLevel{1, {}, 0});
  for (const skpwriter::PlacedLevel& level : skpwriter::GridLevels(copies)) levels.push_back(level);
  return levels;
}

struct Layout {
  std::string name;
  skpwriter::Bytes file;
};

std::vector<Layout> Layouts() {
  const uint32_t flat = FlatCopies();
  const std::array<int, 2> fans = FanOutLevels();
  std::vector<Layout> layouts{
      {std::to_string(flat) + " on a grid", skpwriter::PlacedPatchesFile({{flat}, 1, 1})},
      {std::to_string(flat) + " at one place",
       skpwriter::PlacedFaceTreeFile(std::vector{skpwriter::PlacedLevel{flat}})},
      {std::to_string(flat) + " on 16 spots",
       skpwriter::PlacedFaceTreeFile(std::vector{skpwriter::PlacedLevel{flat, kSpotStep, kSpots}})},
  };
  for (const int levels : fans) {
    layouts.push_back({std::to_string(levels) + "-level fan-out", skpwriter::PlacedFaceTreeFile(FanOut(levels))});
    layouts.push_back({std::to_string(levels) + "-level shallow", skpwriter::PlacedFaceTreeFile(Shallow(levels))});
  }
  for (const int chain : Quick() ? std::array{0, 17, 37} : std::array{0, 61, 252}) {
    layouts.push_back({std::to_string(chain + 3) + " levels deep", skpwriter::PlacedFaceTreeFile(UnderChain(chain))});
  }
  return layouts;
}

const std::vector<Layout>& AllLayouts() {
  static const std::vector<Layout> layouts = Layouts();
  return layouts;
}

const bench_fixtures::BenchFolder& BenchFolder() {
  static const bench_fixtures::BenchFolder folder("quarvel_layouts_bench");
  return folder;
}

struct Files {
  std::filesystem::path skp;
  std::filesystem::path project;
  std::string error;
};

// The file and the model opened from it saved as a project, written apart so that this process stays small.
const Files& FilesOf(size_t layout) {
  static std::vector<std::optional<Files>> written(AllLayouts().size());
  std::optional<Files>& slot = written[layout];
  if (slot) return *slot;
  const std::string stem = "layout" + std::to_string(layout);
  slot = Files{.skp = BenchFolder() / (stem + ".skp"), .project = BenchFolder() / (stem + ".qrvl")};
  slot->error = bench_fixtures::RunApart([&]() -> std::string {
    bench_fixtures::WriteBytes(slot->skp, AllLayouts()[layout].file);
    auto loaded = application::LoadDocumentFile(slot->skp);
    if (!loaded) return AllLayouts()[layout].name + " did not open: " + loaded.error();
    if (auto saved = model::project::SaveProjectFile(slot->project, loaded->model, loaded->camera); !saved) {
      return saved.error();
    }
    return {};
  });
  return *slot;
}

// Range 0 the layout; range 1 is 1 for its project.
const std::filesystem::path* OpenedFile(benchmark::State& state) {
  const auto layout = static_cast<size_t>(state.range(0));
  const bool project = state.range(1) == 1;
  state.SetLabel(AllLayouts()[layout].name + (project ? " as project" : ""));
  const Files& files = FilesOf(layout);
  if (!files.error.empty()) {
    state.SkipWithError(files.error.c_str());
    return nullptr;
  }
  return project ? &files.project : &files.skp;
}

// File > Save of the opened model, encoded and written.
void BM_SavePlacedLayout(benchmark::State& state) {
  const std::filesystem::path* file = OpenedFile(state);
  if (file == nullptr) return;
  auto loaded = application::LoadDocumentFile(*file);
  if (!loaded) {
    state.SkipWithError(loaded.error().c_str());
    return;
  }
  const std::filesystem::path saved = BenchFolder() / "saved.qrvl";
  for (auto _ : state) {
    if (auto written = model::project::SaveProjectFile(saved, loaded->model, loaded->camera); !written) {
      state.SkipWithError(written.error().c_str());
      return;
    }
  }
  state.counters["project_KiB"] = static_cast<double>(std::filesystem::file_size(saved)) / 1024.0;
}

void BM_FirstPicturePlacedLayout(benchmark::State& state) {
  const std::filesystem::path* file = OpenedFile(state);
  if (file == nullptr) return;
  bench_fixtures::TimeSnapshotRuns(state, QUARVEL_EXECUTABLE, *file, BenchFolder() / "shot.png",
                                   bench_fixtures::Refusals::kMustDraw);
}

void BM_BackgroundOpenPlacedLayout(benchmark::State& state) {
  const std::filesystem::path* file = OpenedFile(state);
  if (file == nullptr) return;
  const std::filesystem::path script = BenchFolder() / "empty.js";
  if (!std::filesystem::exists(script)) std::ofstream(script) << "\n";
  double peak = 0;
  for (auto _ : state) {
    const bench_fixtures::ProcessRun run = bench_fixtures::RunProgram(
        {QUARVEL_EXECUTABLE, file->string(), "--run-script", script.string(), "--background"});
    if (run.status != 0) {
      state.SkipWithError("the program did not open the file in the background");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak += run.peak_mib;
  }
  state.counters["peak_rss_MiB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
}

int Iterations() {
  return Quick() ? 1 : 3;
}

// Every layout, from the file and from its project; the quick runs start the program on the files only.
void EveryLayout(benchmark::internal::Benchmark* benchmark, bool runs_program) {
  benchmark->ArgNames({"layout", "project"});
  for (int64_t layout = 0; layout < static_cast<int64_t>(AllLayouts().size()); ++layout) {
    benchmark->Args({layout, 0});
    if (!runs_program || !Quick()) benchmark->Args({layout, 1});
  }
  benchmark->Iterations(Iterations())->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SavePlacedLayout)->Apply([](auto* benchmark) { EveryLayout(benchmark, false); });
BENCHMARK(BM_FirstPicturePlacedLayout)->Apply([](auto* benchmark) { EveryLayout(benchmark, true); }) -> UseManualTime();
BENCHMARK(BM_BackgroundOpenPlacedLayout)
    ->Apply([](auto* benchmark) { EveryLayout(benchmark, true); }) -> UseManualTime();

}  // namespace
