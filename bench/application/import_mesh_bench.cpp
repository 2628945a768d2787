// An import as the user makes it: the million-triangle wavy grid from an OBJ file with the format's default options,
// started in a session, read by the import worker, converted, wrapped into one component, captured and its render
// meshes prepared, then moved over the view as the preview, placed by a click and taken back by one undo. The same
// sitting times the importer library's own read of the file and each step on its own, and prints the stages as a
// table against that read; the pending import alone and a face of many corners are timed too.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ColladaChain.h"
#include "FbxFanOut.h"
#include "GltfChain.h"
#include "LibraryRead.h"
#include "PlacedMeshFiles.h"
#include "ProcessMemory.h"
#include "SessionBenchSupport.h"
#include "WavyGridObj.h"
#include "application/actions/SessionAction.h"
#include "application/imports/ImportFormats.h"
#include "application/imports/ImportMeshFile.h"
#include "application/input/ViewportEvent.h"
#include "application/presentation/PresentationState.h"
#include "application/session/DocumentSession.h"
#include "application/session/SessionFrame.h"
#include "detail/ImportWorkerProcess.h"
#include "foundation/parallel/WorkerPool.h"
#include "interchange/MeshImport.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "tools/ElementOutline.h"

namespace {

// What the Import Options dialog starts from for the file's format.
application::ImportOptions ImportOptionsFor(const std::filesystem::path& path) {
  const std::optional<application::ImportFormat> format = application::FindImportFormat(path);
  if (!format) application::bench::Fail("no import format for the grid");
  return format->import_options;
}

using Clock = std::chrono::steady_clock;

// QUARVEL_BENCH_QUICK=1 makes the placed-copy benchmarks small, as the test build runs them.
bool Quick() {
  return std::getenv("QUARVEL_BENCH_QUICK") != nullptr;
}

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

// One line per stage of the table the benchmark prints beside its counters.
void PrintStage(const char* stage, double seconds, double library_seconds) {
  std::printf("  %-44s %9.3f s %7.2fx\n", stage, seconds, seconds / library_seconds);
}

// The import from the file to the placed component through a session, as the window drives it: the import action
// (the Import Options accepted), frames until the Paste tool takes the component, pointer moves over the view with
// a frame each, the click, the frame that shows the placed component, and an undo. The importer library's own read
// of the same file follows in the same run; then the import's steps on their own, so the whole splits into its
// stages. The range is the grid's cells a side: 707 is the million-triangle grid. Run one range a process: the peaks
// are the process's. The worker's peak comes during its read and the program's later, so beside their sum the
// benchmark samples the two together and reports the largest sum at one moment.
void BM_ImportGridObjPlacedByClick(benchmark::State& state) {
  constexpr int32_t kWidth = 1600;
  constexpr int32_t kHeight = 1000;
  const std::filesystem::path path =
      bench_fixtures::WriteWavyGridObj("import_place_bench", static_cast<int>(state.range(0)));
  const application::ImportOptions options = ImportOptionsFor(path);
  application::bench::TakingPresenter presenter;
  bench_fixtures::LibraryRead library;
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
    std::optional<bench_fixtures::ResidentSampler> sampler(std::in_place);
    state.ResumeTiming();

    const Clock::time_point start = Clock::now();
    if (!session.ImportFile(path, options)) application::bench::Fail("import refused");
    // Frames come at most every millisecond while the worker reads, as a display's frame pacing would.
    while (session.GetActiveToolKind() != tools::ToolKind::kPaste) {
      if (!session.IsBusy()) {
        state.SkipWithError(("import failed: " + session.BuildPresentation().last_error).c_str());
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      frame();
    }
    if (session.GetActiveToolKind() != tools::ToolKind::kPaste) break;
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
    const bench_fixtures::ResidentSampler::Peak together = sampler->Take();
    sampler.reset();

    state.PauseTiming();
    stage = Clock::now();
    if (!session.Apply(application::UndoAction{})) application::bench::Fail("undo");
    frame();
    state.counters["undo_s"] = SecondsSince(stage);
    if (session.GetModel().GetUndoCount() != undo_steps) application::bench::Fail("undo left steps");
    const double worker_peak = ChildPeakGiB();
    // After the import, so that the largest child so far was its worker.
    const std::optional<bench_fixtures::LibraryRead> read = bench_fixtures::ReadWithLibrary(path);
    if (!read) application::bench::Fail("the library did not read the grid");
    library = *read;

    state.counters["library_read_s"] = library.seconds;
    state.counters["library_peak_gib"] = library.peak_gib;
    state.counters["import_s"] = imported;
    state.counters["first_preview_s"] = first_preview;
    state.counters["move_ms"] = 1000 * moves[moves.size() / 2];
    state.counters["move_max_ms"] = 1000 * moves.back();
    state.counters["click_s"] = click;
    state.counters["placed_frame_s"] = placed;
    state.counters["total_s"] = total;
    state.counters["total_to_library_read"] = total / library.seconds;
    state.counters["peak_main_gib"] = peak;
    state.counters["peak_worker_gib"] = worker_peak;
    state.counters["peak_to_library_peak"] = (peak + worker_peak) / library.peak_gib;
    state.counters["peak_together_gib"] = together.together_gib;
    state.counters["peak_together_program_gib"] = together.program_gib;
    state.counters["peak_together_worker_gib"] = together.children_gib;
    state.counters["peak_together_at_s"] = together.seconds;
    state.counters["peak_together_to_library_peak"] = together.together_gib / library.peak_gib;
    state.ResumeTiming();
  }
  if (state.error_occurred()) {
    std::filesystem::remove(path);
    return;
  }

  // The import's steps on their own, in the same sitting: the worker's read and reply, the conversion into records
  // with the face building, the render meshes, the pick geometry, the capture of the component in its two steps, the
  // preview's boxes and the paste into a document.
  const std::string_view format = interchange::FindMeshImportFormat(path)->id;
  Clock::time_point stage = Clock::now();
  // Until the reply is whole, as the import converts it while the worker ends.
  auto received = interchange::detail::ReceiveImportReply(path, format, {});
  if (!received) application::bench::Fail("worker read");
  const double worker = SecondsSince(stage);
  if (!received->worker.Wait()) application::bench::Fail("worker end");
  stage = Clock::now();
  auto imported = interchange::ImportWithAssimp(
      path, interchange::DefaultMeshImportOptions(*interchange::FindMeshImportFormat(path)), "grid");
  if (!imported) application::bench::Fail("read");
  const double read_convert = SecondsSince(stage);
  const std::vector<model::DrawingElement> elements = imported->model.GetRootEntities().GetElements();
  stage = Clock::now();
  benchmark::DoNotOptimize(application::PrepareImportedMeshes(imported->model.GetDefinitions()));
  const double meshes = SecondsSince(stage);
  stage = Clock::now();
  benchmark::DoNotOptimize(application::PrepareImportedGeometries(imported->model.GetDefinitions()));
  const double pick = SecondsSince(stage);
  // As the import takes it: the search for what to capture, which the import runs beside the render meshes and
  // the pick geometry, then the records moved out of the imported model, which ends with the capture.
  stage = Clock::now();
  auto collection = model::EntitySnapshot::CollectForTaking(imported->model, elements);
  if (!collection) application::bench::Fail("capture's search");
  const double capture_search = SecondsSince(stage);
  stage = Clock::now();
  auto snapshot = model::EntitySnapshot::CaptureTaking(std::move(imported->model), std::move(*collection));
  if (!snapshot) application::bench::Fail("capture");
  const double capture = SecondsSince(stage);
  model::Model document;
  // As the Paste tool starts it: the points up to the outline limit, then the boxes of a larger preview.
  stage = Clock::now();
  if (snapshot->GetPreviewPointsUpTo(document.GetRootEntities(), {}, tools::kMaxOutlinePoints)) {
    application::bench::Fail("the grid's preview fits the outline limit");
  }
  benchmark::DoNotOptimize(snapshot->GetPreviewBoxes(document.GetRootEntities(), {}, {}));
  const double preview = SecondsSince(stage);
  stage = Clock::now();
  auto operation = document.BeginOperation("Import OBJ");
  if (!operation || !document.GetRootEntities().PasteEntities(*operation, *snapshot, {}) || !operation->Commit()) {
    application::bench::Fail("paste");
  }
  const double paste = SecondsSince(stage);
  state.counters["step_worker_read_s"] = worker;
  state.counters["step_read_convert_s"] = read_convert;
  state.counters["step_capture_search_s"] = capture_search;
  state.counters["step_capture_s"] = capture;
  state.counters["step_prepare_s"] = meshes;
  state.counters["step_pick_geometry_s"] = pick;
  state.counters["step_preview_boxes_s"] = preview;
  state.counters["step_paste_s"] = paste;

  std::printf("import of %lld x %lld cells: stage, seconds, times the library's own read\n",
              static_cast<long long>(state.range(0)), static_cast<long long>(state.range(0)));
  PrintStage("library's own read (same run)", library.seconds, library.seconds);
  PrintStage("drop -> Paste tool holds the component", state.counters["import_s"], library.seconds);
  PrintStage("  worker's read and reply (alone)", worker, library.seconds);
  PrintStage("  conversion into records (read + convert - read)", read_convert - worker, library.seconds);
  PrintStage("  render meshes (alone)", meshes, library.seconds);
  PrintStage("  pick geometry (alone)", pick, library.seconds);
  PrintStage("  capture's search (alone, beside the two above)", capture_search, library.seconds);
  PrintStage("  capture's take (alone, after them)", capture, library.seconds);
  PrintStage("  preview boxes (alone)", preview, library.seconds);
  PrintStage("first preview frame", state.counters["first_preview_s"], library.seconds);
  PrintStage("click", state.counters["click_s"], library.seconds);
  PrintStage("  paste into a document (alone)", paste, library.seconds);
  PrintStage("frame showing it placed", state.counters["placed_frame_s"], library.seconds);
  PrintStage("drop -> placed", state.counters["total_s"], library.seconds);
  std::printf("  peak memory: program %.2f GiB + worker %.2f GiB against the library's read %.2f GiB (%.2fx)\n",
              static_cast<double>(state.counters["peak_main_gib"]),
              static_cast<double>(state.counters["peak_worker_gib"]), library.peak_gib,
              static_cast<double>(state.counters["peak_to_library_peak"]));
  std::printf(
      "  peak memory together at one moment (sampled): %.2f GiB (program %.2f + worker %.2f), %.3f s after "
      "the drop (%.2fx)\n",
      static_cast<double>(state.counters["peak_together_gib"]),
      static_cast<double>(state.counters["peak_together_program_gib"]),
      static_cast<double>(state.counters["peak_together_worker_gib"]),
      static_cast<double>(state.counters["peak_together_at_s"]),
      static_cast<double>(state.counters["peak_together_to_library_peak"]));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportGridObjPlacedByClick)
    ->Arg(bench_fixtures::kCells)
    ->Arg(316)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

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

// Writes `text` to a file named `name` in the temporary folder, imports it up to the pending import, and reports
// whether it imported and the peak memory of the program and of the worker.
void ImportFanOutToPendingImport(benchmark::State& state, const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path) << text;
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

// A COLLADA file of a few kilobytes whose nodes each place the next twice, `levels` deep (the range): the library
// copies every placed subtree, so 16 and 17 levels reach 32,768 and 65,536 placed triangles, which import; 20 and
// 40 are refused at the placed-copy limit before the library reads them. "imported" is 1 when the import succeeded.
void BM_ImportColladaFanOutToPendingImport(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  ImportFanOutToPendingImport(state, "fan_out_bench_" + std::to_string(levels) + ".dae",
                              bench_fixtures::ColladaChain(levels, 2));
}
BENCHMARK(BM_ImportColladaFanOutToPendingImport)
    ->Arg(16)
    ->Arg(17)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A glTF file of a few kilobytes whose node k lists node k + 1 twice as its child, `levels` deep (the range): the
// library would build a node per path, 2^levels of them; the graph is refused before it reads. "imported" is 1 when
// the import succeeded.
void BM_ImportGltfNodeChainToPendingImport(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  ImportFanOutToPendingImport(state, "node_chain_bench_" + std::to_string(levels) + ".gltf",
                              bench_fixtures::GltfChain(levels, 2));
}
BENCHMARK(BM_ImportGltfNodeChainToPendingImport)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The same chains in the form of version 1 (nodes keyed by id), as text (range 1: 0) or in the binary container of
// version 1 (1).
void BM_ImportGltfVersion1NodeChainToPendingImport(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const bool binary = state.range(1) == 1;
  const std::string text = bench_fixtures::GltfVersion1Chain(levels, 2);
  ImportFanOutToPendingImport(state, "node_chain_v1_bench_" + std::to_string(levels) + (binary ? ".glb" : ".gltf"),
                              binary ? bench_fixtures::GltfVersion1Binary(text) : text);
}
BENCHMARK(BM_ImportGltfVersion1NodeChainToPendingImport)
    ->ArgsProduct({{20, 40}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// An FBX file of `levels` levels (range 0) of two models, each connected to both of the level above, as text (range
// 1: 0) or binary (1): 16 levels make 131,070 paths to models, under the placed-copy limit, which import; 20 are
// refused at the limit before the library reads them.
void BM_ImportFbxFanOutToPendingImport(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const bool binary = state.range(1) == 1;
  ImportFanOutToPendingImport(state, "fbx_fan_out_bench_" + std::to_string(levels) + ".fbx",
                              binary ? bench_fixtures::FbxFanOutBinary(levels) : bench_fixtures::FbxFanOutText(levels));
}
BENCHMARK(BM_ImportFbxFanOutToPendingImport)
    ->ArgsProduct({{16, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The import of `path` through a session as the window drives it: the import action, frames until the Paste tool
// holds the component, a click in the view and the frame showing it placed. Counters: "import_s" to the Paste tool,
// "total_s" to the placed frame.
void ImportAndPlaceByClick(benchmark::State& state, const std::filesystem::path& path) {
  constexpr int32_t kWidth = 1600, kHeight = 1000;
  const application::ImportOptions options = ImportOptionsFor(path);
  application::bench::TakingPresenter presenter;
  for (auto _ : state) {
    state.PauseTiming();
    application::DocumentSession session(presenter);
    if (!session.Initialize()) application::bench::Fail("start-up");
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
    state.ResumeTiming();

    const Clock::time_point start = Clock::now();
    if (!session.ImportFile(path, options)) application::bench::Fail("import refused");
    while (session.GetActiveToolKind() != tools::ToolKind::kPaste) {
      if (!session.IsBusy()) {
        state.SkipWithError(("import failed: " + session.BuildPresentation().last_error).c_str());
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      frame();
    }
    if (session.GetActiveToolKind() != tools::ToolKind::kPaste) break;
    const double imported = SecondsSince(start);
    constexpr cgmath::Point2<float> kClick{kWidth / 2.0f, kHeight / 2.0f};
    send(application::ViewportEventKind::kPointerMove, kClick, application::MouseButton::kNone);
    frame();
    send(application::ViewportEventKind::kButtonDown, kClick, application::MouseButton::kLeft);
    send(application::ViewportEventKind::kButtonUp, kClick, application::MouseButton::kLeft);
    frame();
    if (session.GetModel().GetUndoCount() != undo_steps + 1) application::bench::Fail("the click placed nothing");
    state.counters["import_s"] = imported;
    state.counters["total_s"] = SecondsSince(start);
  }
}

// One mesh placed many times, against the same file with one placement: the glTF forest of 1,000 nodes sharing a
// 2,000-triangle mesh, 300 nodes of a 5,000-triangle mesh, and a COLLADA file of 200 node instances of a
// 10,000-triangle node (range 0); 1 for the one placement (range 1); the copies spread over the ground, or 1 for
// upright in one vertical plane (range 2).
void BM_ImportPlacedMeshPlacedByClick(benchmark::State& state) {
  struct Case {
    const char* name;
    bench_fixtures::PlacedMesh mesh;
    bool collada;
  };
  const Case cases[] = {
      {"forest", {.placements = 1000, .columns = 50, .rows = 20}, false},
      {"hall", {.placements = 300, .columns = 50, .rows = 50}, false},
      {"hall", {.placements = 200, .columns = 100, .rows = 50}, true},
  };
  Case c = cases[state.range(0)];
  const bool once = state.range(1) == 1;
  if (Quick()) c.mesh.placements /= 25;
  if (once) c.mesh.placements = 1;
  c.mesh.upright = state.range(2) == 1;
  state.SetLabel(std::string(c.name) + (c.collada ? ".dae" : ".gltf") + (once ? ", one placement" : "") +
                 (c.mesh.upright ? ", upright" : ", ground"));
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "placed_mesh_bench";
  std::filesystem::create_directories(folder);
  const std::string stem = std::string(c.name) + (once ? "_once" : "");
  std::filesystem::path path = folder / (stem + ".dae");
  if (c.collada) {
    std::ofstream(path) << bench_fixtures::PlacedCollada(c.mesh);
  } else {
    path = bench_fixtures::WritePlacedGltf(folder, stem, c.mesh);
  }
  ImportAndPlaceByClick(state, path);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ImportPlacedMeshPlacedByClick)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A COLLADA file whose nodes each place the next twice, 16 or 17 levels deep, against a flat file of as many copies
// of the same triangle, one node placing another 2^(levels - 1) times (range 1 is 1), imported and placed by a click.
void BM_ImportColladaFanOutPlacedByClick(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0)) - (Quick() ? 10 : 0);
  const bool flat = state.range(1) == 1;
  state.SetLabel(flat ? "flat" : "fan-out");
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("fan_out_placed_bench_" + std::to_string(levels) + (flat ? "_flat" : "") + ".dae");
  std::ofstream(path) << (flat ? bench_fixtures::ColladaChain(2, 1 << (levels - 1))
                               : bench_fixtures::ColladaChain(levels, 2));
  ImportAndPlaceByClick(state, path);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportColladaFanOutPlacedByClick)
    ->ArgsProduct({{16, 17}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The grid as the mesh importer converts it, read once for the step benchmarks.
const interchange::ImportedModel& ConvertedGrid() {
  static const interchange::ImportedModel converted = [] {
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

// The click's model work alone: the captured grid pasted into a fresh document and committed as one step, the
// snapshot captured again outside the timing before each round.
void BM_PasteImportedGridAndCommit(benchmark::State& state) {
  const model::Entities root = ConvertedGrid().model.GetRootEntities();
  const std::vector<model::DrawingElement> placed = root.GetElements();
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<model::EntitySnapshot> snapshot;
    if (auto captured = model::EntitySnapshot::Capture(root, placed)) {
      snapshot = std::move(*captured);
    } else {
      application::bench::Fail("capture");
    }
    std::optional<model::Model> document(std::in_place);
    state.ResumeTiming();
    {
      auto operation = document->BeginOperation("Import OBJ");
      if (!operation || !document->GetRootEntities().PasteEntities(*operation, *snapshot, {}) || !operation->Commit()) {
        application::bench::Fail("paste");
      }
    }
    state.PauseTiming();
    document.reset();
    snapshot.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteImportedGridAndCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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

void BM_PrepareImportedGridGeometries(benchmark::State& state) {
  const model::Model& model = ConvertedGrid().model;
  for (auto _ : state) {
    viewport::PreparedContextGeometries geometries = application::PrepareImportedGeometries(model.GetDefinitions());
    benchmark::DoNotOptimize(geometries);
  }
}
BENCHMARK(BM_PrepareImportedGridGeometries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The render meshes and the pick geometry side by side, with the capture's search as the third task, as the import
// runs them: the slowest sets the stage. Each task's own time is a counter.
void BM_PrepareImportedGridMeshesBesideGeometries(benchmark::State& state) {
  const model::Model& model = ConvertedGrid().model;
  const std::vector<model::ComponentDefinition> definitions = model.GetDefinitions();
  const std::vector<model::DrawingElement> placed = model.GetRootEntities().GetElements();
  std::array<double, 3> seconds{};
  for (auto _ : state) {
    drawing::PreparedMeshes meshes;
    viewport::PreparedContextGeometries geometries;
    std::optional<std::expected<model::EntitySnapshot::Collection, model::ModelError>> collection;
    parallel::WorkerPool::Shared().Run(3, [&](size_t task) {
      const Clock::time_point start = Clock::now();
      if (task == 0) meshes = application::PrepareImportedMeshes(definitions);
      if (task == 1) geometries = application::PrepareImportedGeometries(definitions);
      if (task == 2) collection = model::EntitySnapshot::CollectForTaking(model, placed);
      seconds[task] = SecondsSince(start);
    });
    benchmark::DoNotOptimize(meshes);
    benchmark::DoNotOptimize(geometries);
    benchmark::DoNotOptimize(collection);
  }
  state.counters["meshes_s"] = seconds[0];
  state.counters["pick_geometry_s"] = seconds[1];
  state.counters["capture_search_s"] = seconds[2];
}
BENCHMARK(BM_PrepareImportedGridMeshesBesideGeometries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
