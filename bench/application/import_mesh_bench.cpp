// An import as the user makes it: the million-triangle wavy grid from an OBJ file with the format's default options,
// started in a session, read by the import worker, converted, wrapped into one component, captured and its render
// meshes prepared, then moved over the view as the preview, placed by a click and taken back by one undo. The same
// sitting times the read with conversion, the capture and the preparation each on its own, so the whole splits into
// its steps; the pending import alone and a face of many corners are timed too.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "ColladaChain.h"
#include "SessionBenchSupport.h"
#include "WavyGridObj.h"
#include "application/DocumentSession.h"
#include "application/ImportMeshFile.h"
#include "application/MeshImportFormats.h"
#include "application/PresentationState.h"
#include "application/SessionAction.h"
#include "application/SessionFrame.h"
#include "application/ViewportEvent.h"
#include "interchange/MeshImport.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"

namespace {

// What the Import Options dialog starts from for the file's format.
application::ImportOptions ImportOptionsFor(const std::filesystem::path& path) {
  const std::string_view id = interchange::FindMeshImportFormat(path)->id;
  for (const application::MeshImportFormatFacts& format : application::DescribeMeshImportFormats()) {
    if (format.id == id) return format.defaults;
  }
  application::bench::Fail("no import format for the grid");
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's peak resident memory in GiB since the last reset, from the kernel's high-water mark.
double PeakResidentGiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) / (1024.0 * 1024.0);
  }
  return 0;
}

void ResetPeakResident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The largest peak of a waited-for child, the import worker here, in GiB.
double ChildPeakGiB() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / (1024.0 * 1024.0);
}

// The import from the file to the placed component through a session, as the window drives it: the import action
// (the Import Options accepted), frames until the Paste tool takes the component, pointer moves over the view with
// a frame each, the click, the frame that shows the placed component, and an undo.
void BM_ImportGridObjPlacedByClick(benchmark::State& state) {
  constexpr int32_t kWidth = 1600;
  constexpr int32_t kHeight = 1000;
  const std::filesystem::path path = bench_fixtures::WriteWavyGridObj("import_place_bench");
  const application::ImportOptions options = ImportOptionsFor(path);
  application::bench::TakingPresenter presenter;
  for (auto _ : state) {
    state.PauseTiming();
    application::DocumentSession session(presenter);
    if (!session.Initialize()) application::bench::Fail("start-up");
    session.Update(kWidth, kHeight, 1.0f);
    const camera::Camera camera = camera::Camera::MakeCamera({0, 0, 200}, {0, 0, 0}, {0, 1, 0}, true, 45);
    if (!session.SetCamera(camera)) application::bench::Fail("camera");
    const auto frame = [&session] {
      session.Update(kWidth, kHeight, 1.0f);
      benchmark::DoNotOptimize(session.BuildFrame());
    };
    const auto send = [&session](application::ViewportEventKind kind, cgmath::Point2<float> at,
                                 application::MouseButton button) {
      session.HandleViewportEvent({kind, at, 0, 0, button}, 0, kWidth, kHeight, 1.0f);
    };
    frame();
    const uint64_t undo_steps = session.GetModel().GetUndoCount();
    ResetPeakResident();
    state.ResumeTiming();

    const Clock::time_point start = Clock::now();
    if (!session.ImportFile(path, options)) application::bench::Fail("import refused");
    // Frames come at most every millisecond while the worker reads, as a display's frame pacing would.
    while (session.GetActiveToolKind() != tools::ToolKind::kPaste) {
      if (!session.IsBusy()) application::bench::Fail("import failed: " + session.BuildPresentation().last_error);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      frame();
    }
    const double imported = SecondsSince(start);

    Clock::time_point stage = Clock::now();
    frame();
    const double first_preview = SecondsSince(stage);

    std::vector<double> moves;
    for (int i = 0; i < 21; ++i) {
      stage = Clock::now();
      send(application::ViewportEventKind::kPointerMove, {600.0f + 20.0f * i, 400.0f + 10.0f * i},
           application::MouseButton::kNone);
      frame();
      moves.push_back(SecondsSince(stage));
    }
    std::ranges::sort(moves);

    constexpr cgmath::Point2<float> kClick{kWidth / 2.0f, kHeight / 2.0f};
    send(application::ViewportEventKind::kPointerMove, kClick, application::MouseButton::kNone);
    stage = Clock::now();
    send(application::ViewportEventKind::kButtonDown, kClick, application::MouseButton::kLeft);
    send(application::ViewportEventKind::kButtonUp, kClick, application::MouseButton::kLeft);
    const double click = SecondsSince(stage);
    if (session.GetModel().GetUndoCount() != undo_steps + 1) application::bench::Fail("the click placed nothing");

    stage = Clock::now();
    frame();
    const double placed = SecondsSince(stage);
    const double total = SecondsSince(start);
    const double peak = PeakResidentGiB();

    state.PauseTiming();
    stage = Clock::now();
    if (!session.Apply(application::UndoAction{})) application::bench::Fail("undo");
    frame();
    state.counters["undo_s"] = SecondsSince(stage);
    if (session.GetModel().GetUndoCount() != undo_steps) application::bench::Fail("undo left steps");

    state.counters["import_s"] = imported;
    state.counters["first_preview_s"] = first_preview;
    state.counters["move_ms"] = 1000 * moves[moves.size() / 2];
    state.counters["move_max_ms"] = 1000 * moves.back();
    state.counters["click_s"] = click;
    state.counters["placed_frame_s"] = placed;
    state.counters["total_s"] = total;
    state.counters["peak_main_gib"] = peak;
    state.counters["peak_worker_gib"] = ChildPeakGiB();
    state.ResumeTiming();
  }

  // The import's steps on their own, in the same sitting: the worker's read with the conversion and face building,
  // the capture of the component, the render mesh preparation.
  Clock::time_point stage = Clock::now();
  auto imported = interchange::ImportWithAssimp(
      path, interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path)), "grid");
  if (!imported) application::bench::Fail("read");
  state.counters["step_read_convert_s"] = SecondsSince(stage);
  const model::Entities root = imported->model.GetRootEntities();
  const std::vector<model::DrawingElement> elements = root.GetElements();
  stage = Clock::now();
  auto snapshot = model::EntitySnapshot::Capture(root, elements);
  if (!snapshot) application::bench::Fail("capture");
  state.counters["step_capture_s"] = SecondsSince(stage);
  stage = Clock::now();
  benchmark::DoNotOptimize(application::PrepareImportedMeshes(imported->model.GetDefinitions()));
  state.counters["step_prepare_s"] = SecondsSince(stage);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportGridObjPlacedByClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ImportGridObjToPendingImport(benchmark::State& state) {
  const std::filesystem::path path = bench_fixtures::WriteWavyGridObj("import_mesh_bench");
  const application::ImportOptions options = ImportOptionsFor(path);
  size_t prepared = 0;
  for (auto _ : state) {
    auto pending = application::ImportMeshFile(path, {}, options);
    if (!pending) state.SkipWithError(pending.error().c_str());
    prepared = pending ? pending->prepared_meshes.size() : 0;
    benchmark::DoNotOptimize(pending);
  }
  state.counters["prepared_contexts"] = static_cast<double>(prepared);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportGridObjToPendingImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A COLLADA file of a few kilobytes whose nodes each place the next twice, `levels` deep (the range): the library
// copies every placed subtree, so 16 and 17 levels reach 32,768 and 65,536 placed triangles, which import; 20 and
// 40 are refused at the element limit before the library reads them. "imported" is 1 when the import succeeded.
void BM_ImportColladaFanOutToPendingImport(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fan_out_bench_" + std::to_string(state.range(0)) + ".dae");
  std::ofstream(path) << bench_fixtures::ColladaChain(static_cast<int>(state.range(0)), 2);
  const application::ImportOptions options = ImportOptionsFor(path);
  bool imported = false;
  ResetPeakResident();
  for (auto _ : state) {
    auto pending = application::ImportMeshFile(path, {}, options);
    imported = pending.has_value();
    benchmark::DoNotOptimize(pending);
  }
  state.counters["imported"] = imported ? 1 : 0;
  state.counters["peak_main_gib"] = PeakResidentGiB();
  state.counters["peak_worker_gib"] = ChildPeakGiB();
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportColladaFanOutToPendingImport)
    ->Arg(16)
    ->Arg(17)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The grid as the mesh importer converts it, read once for the step benchmarks.
const openskp::ImportedModel& ConvertedGrid() {
  static const openskp::ImportedModel converted = [] {
    const std::filesystem::path path = bench_fixtures::WriteWavyGridObj("import_mesh_bench_steps");
    auto imported = interchange::ImportWithAssimp(
        path, interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path)), "grid");
    std::filesystem::remove(path);
    if (!imported) std::abort();
    return std::move(*imported);
  }();
  return converted;
}

void BM_CaptureImportedGrid(benchmark::State& state) {
  const model::Entities root = ConvertedGrid().model.GetRootEntities();
  const std::vector<model::DrawingElement> placed = root.GetElements();
  for (auto _ : state) {
    auto snapshot = model::EntitySnapshot::Capture(root, placed);
    if (!snapshot) state.SkipWithError(snapshot.error().message.c_str());
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_CaptureImportedGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PrepareImportedGridMeshes(benchmark::State& state) {
  const model::Model& model = ConvertedGrid().model;
  size_t prepared = 0;
  for (auto _ : state) {
    drawing::PreparedMeshes meshes = application::PrepareImportedMeshes(model.GetDefinitions());
    prepared = meshes.size();
    benchmark::DoNotOptimize(meshes);
  }
  state.counters["prepared_contexts"] = static_cast<double>(prepared);
}
BENCHMARK(BM_PrepareImportedGridMeshes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One face of n corners on a circle: at the importer's corner bound it imports with its render mesh prepared; past it
// the import is refused before any face is built.
void BM_ImportOneFaceOfManyCorners(benchmark::State& state) {
  const auto corners = static_cast<int>(state.range(0));
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "import_mesh_bench_face.obj";
  if (std::FILE* file = std::fopen(path.c_str(), "w")) {
    for (int i = 0; i < corners; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / corners;
      std::fprintf(file, "v %.9f %.9f 0\n", std::cos(angle), std::sin(angle));
    }
    std::fputs("f", file);
    for (int i = 1; i <= corners; ++i) std::fprintf(file, " %d", i);
    std::fputs("\n", file);
    std::fclose(file);
  }
  const application::ImportOptions options = ImportOptionsFor(path);
  bool imported = false;
  for (auto _ : state) {
    auto pending = application::ImportMeshFile(path, {}, options);
    imported = pending.has_value();
    benchmark::DoNotOptimize(pending);
  }
  state.counters["imported"] = imported ? 1.0 : 0.0;
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportOneFaceOfManyCorners)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
