// Opening SKP files of components placed many times, in the zip format and in the older one, each against the same
// model saved as a project: each iteration is a fresh `quarvel <file> --snapshot-viewport <png>` process, from its
// start to its exit with the first picture on disk. The time is the process's wall time; "peak_rss_MiB" is its peak
// resident memory. "save_s" is the save of the model opened from that file (encoding and writing the project), timed
// once when the files are written; "opened" is 1 when the program drew the document.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "SnapshotRuns.h"
#include "application/document/DocumentBuilding.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "writer/LegacyWriter.h"
#include "writer/PlacedPatches.h"

namespace {

struct Case {
  const char* name;
  skpwriter::PlacedPatches file;
};

// A hall of 300 chairs of 5,000 faces, a site of 2,000 trees of 1,000, a facade of 10,000 windows of 120, 100 groups
// each placing 100 parts of 200 faces, and a wall of 60,000 bricks.
// Then files three levels deep whose n by 99 by 100 placements of one face make a quarter, a half and a whole
// million copies: what sets the limit on placed copies (a million, the last one).
const std::array<Case, 8> kCases = {{
    {"hall", {{300}, 50, 100}},
    {"site", {{2000}, 25, 40}},
    {"facade", {{10'000}, 10, 12}},
    {"nested", {{100, 100}, 10, 20}},
    {"wall", {{60'000}, 2, 3}},
    {"250,000 copies", {{25, 99, 100}, 1, 1}},
    {"500,000 copies", {{50, 99, 100}, 1, 1}},
    {"1,000,000 copies", {{100, 99, 100}, 1, 1}},
}};

using Clock = std::chrono::steady_clock;

const bench_fixtures::BenchFolder& BenchFolder() {
  static const bench_fixtures::BenchFolder folder("quarvel_placed_bench");
  return folder;
}

struct Files {
  std::filesystem::path skp;
  std::filesystem::path project;
  double skp_save_s = 0;
  double project_save_s = 0;
  std::string error;
};

Files PathsOf(size_t which, bool older) {
  const std::string stem = std::string(kCases[which].name) + (older ? "_older" : "");
  return {.skp = BenchFolder() / (stem + ".skp"), .project = BenchFolder() / (stem + ".qrvl")};
}

// Opens `from` and saves it to `to`, returning the save's seconds; an error text in `error`.
double SaveAs(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) {
  auto loaded = application::LoadDocumentFile(from);
  if (!loaded) {
    error = from.filename().string() + " did not open: " + loaded.error();
    return 0;
  }
  const Clock::time_point start = Clock::now();
  auto encoded = model::project::EncodeProject(loaded->model, loaded->camera);
  if (!encoded) {
    error = "the model could not be saved: " + encoded.error();
    return 0;
  }
  if (auto written = model::project::WriteProjectFile(to, *encoded); !written) error = written.error();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The file, the model the program builds from it saved as a project, and the project reopened and saved again; the
// two saves' times go to `times`.
std::string WriteFiles(size_t which, bool older, const Files& files, const std::filesystem::path& times) {
  bench_fixtures::WriteBytes(files.skp, older ? skpwriter::legacy::LegacyPlacedPatchesFile(kCases[which].file)
                                              : skpwriter::PlacedPatchesFile(kCases[which].file));
  std::string error;
  const double skp_save = SaveAs(files.skp, files.project, error);
  if (!error.empty()) return error;
  const double project_save = SaveAs(files.project, files.project.parent_path() / "resaved.qrvl", error);
  if (!error.empty()) return error;
  std::ofstream(times) << skp_save << ' ' << project_save;
  return {};
}

Files WriteFilesApart(size_t which, bool older) {
  Files files = PathsOf(which, older);
  const std::filesystem::path times = BenchFolder() / "times.txt";
  files.error = bench_fixtures::RunApart([&] { return WriteFiles(which, older, files, times); });
  if (files.error.empty()) std::ifstream(times) >> files.skp_save_s >> files.project_save_s;
  return files;
}

const Files& BenchFiles(size_t which, bool older) {
  static std::array<std::array<std::optional<Files>, 2>, kCases.size()> written;
  std::optional<Files>& slot = written[which][older ? 1 : 0];
  if (!slot) slot = WriteFilesApart(which, older);
  return *slot;
}

// Range 0 the case, range 1 the format (1 the older one), range 2 whether the project is opened instead.
void BM_OpenPlacedComponents(benchmark::State& state) {
  const auto which = static_cast<size_t>(state.range(0));
  const bool older = state.range(1) == 1, project = state.range(2) == 1;
  state.SetLabel(std::string(kCases[which].name) + (older ? " older" : " zip") + (project ? " as project" : ""));
  const Files& files = BenchFiles(which, older);
  if (!files.error.empty()) {
    state.SkipWithError(files.error.c_str());
    return;
  }
  const std::filesystem::path& opened_file = project ? files.project : files.skp;
  const bool opened = bench_fixtures::TimeSnapshotRuns(state, QUARVEL_EXECUTABLE, opened_file,
                                                       BenchFolder() / "shot.png", bench_fixtures::Refusals::kMustDraw);
  state.counters["save_s"] = project ? files.project_save_s : files.skp_save_s;
  state.counters["opened"] = opened ? 1 : 0;
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(opened_file)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenPlacedComponents)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
