// An import measured from outside the way a user makes it: the App in a window (under a virtual X server), the wavy
// grid's OBJ file dropped on it through the X server's drag-and-drop, the Import Options accepted with Enter, the
// component clicked into place with a real click, a few frames more timed, then one undo. A sampler thread reads the
// kernel's figures for the program and its import worker every few milliseconds: when the worker ran, the cores the
// program took meanwhile, and the peak of the program and worker together. The importer library's own read of the same
// file follows in the same run; every stage prints as a table against it. The range is the grid's cells a side (707: a
// million triangles).
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ColladaChain.h"
#include "LibraryRead.h"
#include "PlacedMeshFiles.h"
#include "ProcessMemory.h"
#include "WavyGridObj.h"
#include "app/App.h"
#include "application/actions/SessionAction.h"
#include "detail/AppImpl.h"
#include "gfx/Device.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "xtest/XTestDriver.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// User and system seconds of a process from its /proc stat line.
double CpuSeconds(const std::string& stat_file) {
  std::ifstream stat(stat_file);
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  double user = 0;
  double system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// An import worker that has not ended: one that ended but is not yet reaped (the program reaps it only once it has
// converted the reply) holds no memory and does no work.
bool IsRunningImportWorker(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  if (!name.starts_with("quarvel-import")) return false;
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return false;
  const char state = stat[name_end + 2];
  return state != 'Z' && state != 'X';
}

// What the sampler saw of the program and its import worker.
struct Sampled {
  std::optional<Clock::time_point> worker_start;
  std::optional<Clock::time_point> worker_end;
  double program_cpu_at_worker_start = 0;
  double program_cpu_at_worker_end = 0;
  double worker_peak_gib = 0;
  double together_peak_gib = 0;  // the largest sum of the program's and the worker's resident memory in one sample
  double program_peak_gib = 0;
};

class Sampler {
 public:
  Sampler() : thread_([this] { Run(); }) {}
  ~Sampler() {
    running_ = false;
    thread_.join();
  }
  Sampled Take() {
    const std::scoped_lock lock(mutex_);
    return sampled_;
  }

 private:
  void Run() {
    while (running_) {
      std::optional<pid_t> worker;
      for (const pid_t child : bench_fixtures::ChildProcesses()) {
        if (IsRunningImportWorker(child)) worker = child;
      }
      const double program = bench_fixtures::StatusGiB("/proc/self/status", "VmRSS:");
      const double worker_resident =
          worker ? bench_fixtures::StatusGiB("/proc/" + std::to_string(*worker) + "/status", "VmRSS:") : 0;
      const double worker_peak =
          worker ? bench_fixtures::StatusGiB("/proc/" + std::to_string(*worker) + "/status", "VmHWM:") : 0;
      const double cpu = CpuSeconds("/proc/self/stat");
      {
        const std::scoped_lock lock(mutex_);
        const Clock::time_point now = Clock::now();
        if (worker && !sampled_.worker_start) {
          sampled_.worker_start = now;
          sampled_.program_cpu_at_worker_start = cpu;
        }
        if (worker) {
          sampled_.worker_end = now;
          sampled_.program_cpu_at_worker_end = cpu;
        }
        sampled_.worker_peak_gib = std::max(sampled_.worker_peak_gib, worker_peak);
        sampled_.program_peak_gib = std::max(sampled_.program_peak_gib, program);
        sampled_.together_peak_gib = std::max(sampled_.together_peak_gib, program + worker_resident);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::atomic<bool> running_ = true;
  std::mutex mutex_;
  Sampled sampled_;
  std::thread thread_;
};

struct WindowFigures {
  Clock::time_point drop;
  Clock::time_point accepted;
  Clock::time_point paste_tool;
  Clock::time_point click;
  Clock::time_point placed;  // the frame that draws the placed component was drawn
  Clock::time_point shown;   // and swapped onto the screen, where a software rasteriser finishes it
  Sampled sampled;
  bool undone = false;
  double longest_reading_frame = 0;  // the App's own work in a frame while the import ran, readying its meshes
  std::vector<double> later_frames;  // from one frame's start to the next's, after the placed one was shown
  uint64_t later_frame_draws = 0;    // the last of those frames' draw calls
};

// Frames timed after the placed one, the pointer moving a pixel each so that each draws the view again.
constexpr int kLaterFrames = 7;

double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  return values[values.size() / 2];
}

enum class Stage { kSettling, kDropping, kOptions, kReading, kPointing, kPlacing, kShowing, kFrames, kDone };

size_t RootInstances(App& app) {
  return app.Internals().session.GetModel().GetRootEntities().GetInstances().size();
}

bool ImportOptionsOpen() {
  const ImGuiContext& context = *ImGui::GetCurrentContext();
  return !context.OpenPopupStack.empty() &&
         std::string_view(context.OpenPopupStack.back().Window->Name).starts_with("Import Options");
}

// With `project`, the placed model is saved there once the later frames are timed, before the undo.
std::optional<WindowFigures> MeasureWindowImport(AppOptions options, const std::filesystem::path& file,
                                                 xtest::XTestDriver& input,
                                                 const std::optional<std::filesystem::path>& project = std::nullopt) {
  App app(std::move(options));
  Stage stage = Stage::kSettling;
  int frames = 0;
  size_t instances = 0;
  uint64_t undo_steps = 0;
  WindowFigures figures;
  Clock::time_point last_frame_start;
  std::optional<Sampler> sampler;
  bool failed = false;
  const auto in_view = [&](int dx) -> std::optional<xtest::ScreenPoint> {
    const auto origin = input.WindowOrigin(app.Internals().window_title);
    if (!origin) return std::nullopt;
    return xtest::ScreenPoint{origin->x + platform::FramebufferWidth() / 2 + dx,
                              origin->y + platform::FramebufferHeight() / 2};
  };
  const auto fail = [&](const char* why) {
    std::fprintf(stderr, "window import: %s\n", why);
    failed = true;
    platform::Quit();
  };
  auto run =
      platform::RunWindow({}, {.init = [&] { app.Initialize(); },
                               .frame =
                                   [&] {
                                     App::Impl& impl = app.Internals();
                                     const Clock::time_point frame_start = Clock::now();
                                     if (stage == Stage::kShowing) {
                                       figures.shown = frame_start;
                                       figures.sampled = sampler->Take();
                                       sampler.reset();
                                       stage = Stage::kFrames;
                                       frames = 0;
                                     }
                                     if (stage == Stage::kFrames && frames > 0) {
                                       figures.later_frames.push_back(Since(last_frame_start, frame_start));
                                       figures.later_frame_draws = gfx::QueryDrawStats().draw_calls;
                                     }
                                     last_frame_start = frame_start;
                                     if (stage == Stage::kFrames && frames == kLaterFrames) {
                                       if (project && !impl.session.SaveAs(*project)) return fail("no project saved");
                                       figures.undone = impl.session.GetModel().GetUndoCount() == undo_steps + 1 &&
                                                        impl.session.Apply(application::UndoAction{}).has_value() &&
                                                        RootInstances(app) == instances;
                                       stage = Stage::kDone;
                                       platform::Quit();
                                       return;
                                     }
                                     app.Frame();
                                     ++frames;
                                     if (stage == Stage::kReading) {
                                       figures.longest_reading_frame =
                                           std::max(figures.longest_reading_frame, Since(frame_start, Clock::now()));
                                     }
                                     switch (stage) {
                                       case Stage::kSettling:
                                         if (impl.gui.IsSettled() && !impl.IsBusy() && frames > 5) {
                                           const auto at = in_view(0);
                                           instances = RootInstances(app);
                                           undo_steps = impl.session.GetModel().GetUndoCount();
                                           sampler.emplace();
                                           figures.drop = Clock::now();
                                           if (!at || !input.StartFileDrop(impl.window_title, *at, {file.string()})) {
                                             return fail("the drop did not start");
                                           }
                                           stage = Stage::kDropping;
                                         }
                                         break;
                                       case Stage::kDropping: {
                                         const xtest::XTestDriver::DropState drop = input.PumpFileDrop();
                                         if (drop == xtest::XTestDriver::DropState::kWaiting) break;
                                         if (drop != xtest::XTestDriver::DropState::kFinished)
                                           return fail("the drop was refused");
                                         stage = Stage::kOptions;
                                         frames = 0;
                                         break;
                                       }
                                       case Stage::kOptions:
                                         // The dialog takes Enter once it has been drawn a few times, as a user's key
                                         // comes.
                                         if (!ImportOptionsOpen()) {
                                           // A format without options starts reading at the drop.
                                           if (impl.session.IsBusy()) {
                                             figures.accepted = Clock::now();
                                             stage = Stage::kReading;
                                           }
                                           frames = 0;
                                         } else if (frames == 3) {
                                           figures.accepted = Clock::now();
                                           input.TapKey(XK_Return);
                                           input.Sync();
                                           stage = Stage::kReading;
                                         }
                                         if (frames > 2000) return fail("no Import Options");
                                         break;
                                       case Stage::kReading:
                                         if (impl.session.GetActiveToolKind() == tools::ToolKind::kPaste) {
                                           figures.paste_tool = Clock::now();
                                           const auto at = in_view(-40);
                                           if (!at) return fail("no window");
                                           input.MovePointer(*at);
                                           input.Sync();
                                           stage = Stage::kPointing;
                                           frames = 0;
                                         } else if (!impl.session.IsBusy() && frames > 10) {
                                           return fail("the import ended without a placement");
                                         }
                                         // While the import reads, the window rests as the program chooses.
                                         return;
                                       case Stage::kPointing:
                                         if (frames == 3) {
                                           const auto at = in_view(0);
                                           if (!at) return fail("no window");
                                           input.MovePointer(*at);
                                           input.Sync();
                                         } else if (frames == 6) {
                                           figures.click = Clock::now();
                                           input.Click(xtest::kLeftButton);
                                           input.Sync();
                                           stage = Stage::kPlacing;
                                         }
                                         break;
                                       case Stage::kPlacing:
                                         if (RootInstances(app) == instances + 1) {
                                           figures.placed = Clock::now();
                                           stage = Stage::kShowing;
                                           break;
                                         }
                                         return;
                                       case Stage::kFrames: {
                                         const auto at = in_view(frames % 2);
                                         if (!at) return fail("no window");
                                         input.MovePointer(*at);
                                         input.Sync();
                                         break;
                                       }
                                       case Stage::kShowing:
                                       case Stage::kDone:
                                         return;
                                     }
                                     // Outside the read and the placement the steps follow each other without waiting
                                     // for input.
                                     platform::RestAfterFrame(0);
                                   },
                               .event = [&](const platform::WindowEvent& event) { app.OnEvent(event); },
                               .cleanup = [&] { app.Cleanup(); }});
  if (!run || failed || stage != Stage::kDone) return std::nullopt;
  return figures;
}

// A saved project dropped on the settled window, from the drop to its first picture on screen.
struct WindowOpen {
  double drop_to_shown_s = 0;
  Sampled sampled;
};

std::optional<WindowOpen> MeasureWindowOpen(AppOptions options, const std::filesystem::path& project,
                                            xtest::XTestDriver& input) {
  App app(std::move(options));
  enum class Step { kSettling, kDropping, kLoading, kShowing, kDone } step = Step::kSettling;
  int frames = 0;
  Clock::time_point drop;
  WindowOpen figures;
  std::optional<Sampler> sampler;
  bool failed = false;
  const auto fail = [&](const char* why) {
    std::fprintf(stderr, "window open: %s\n", why);
    failed = true;
    platform::Quit();
  };
  auto run = platform::RunWindow(
      {}, {.init = [&] { app.Initialize(); },
           .frame =
               [&] {
                 App::Impl& impl = app.Internals();
                 if (step == Step::kShowing) {
                   figures.drop_to_shown_s = Since(drop, Clock::now());
                   figures.sampled = sampler->Take();
                   sampler.reset();
                   step = Step::kDone;
                   platform::Quit();
                   return;
                 }
                 app.Frame();
                 ++frames;
                 switch (step) {
                   case Step::kSettling:
                     if (impl.gui.IsSettled() && !impl.IsBusy() && frames > 5) {
                       const auto origin = input.WindowOrigin(impl.window_title);
                       sampler.emplace();
                       drop = Clock::now();
                       if (!origin || !input.StartFileDrop(impl.window_title,
                                                           {origin->x + platform::FramebufferWidth() / 2,
                                                            origin->y + platform::FramebufferHeight() / 2},
                                                           {project.string()})) {
                         return fail("the drop did not start");
                       }
                       step = Step::kDropping;
                     }
                     break;
                   case Step::kDropping: {
                     const xtest::XTestDriver::DropState state = input.PumpFileDrop();
                     if (state == xtest::XTestDriver::DropState::kWaiting) break;
                     if (state != xtest::XTestDriver::DropState::kFinished) return fail("the drop was refused");
                     step = Step::kLoading;
                     frames = 0;
                     break;
                   }
                   case Step::kLoading:
                     // The frame after the one that drew the opened model shows it.
                     if (!impl.IsBusy() && impl.session.GetDocumentPath() == project) {
                       step = Step::kShowing;
                     } else if (!impl.IsBusy() && frames > 100) {
                       return fail("the project did not open");
                     }
                     return;
                   case Step::kShowing:
                   case Step::kDone:
                     return;
                 }
                 platform::RestAfterFrame(0);
               },
           .event = [&](const platform::WindowEvent& event) { app.OnEvent(event); },
           .cleanup = [&] { app.Cleanup(); }});
  if (!run || failed || step != Step::kDone) return std::nullopt;
  return figures;
}

void PrintStage(const char* stage, double seconds, double library_seconds) {
  std::printf("  %-46s %9.3f s %7.2fx\n", stage, seconds, seconds / library_seconds);
}

void BM_WindowImportPlacedByClick(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  auto input = xtest::XTestDriver::Open();
  if (!input) {
    state.SkipWithError(input.error().c_str());
    return;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quarvel_import_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file =
      bench_fixtures::WriteWavyGridObj("app_import_bench", static_cast<int>(state.range(0)));
  AppOptions options;
  options.app_data = folder / "data";
  setenv("QUARVEL_WELCOME", "off", 1);
  for (auto _ : state) {
    const std::optional<WindowFigures> figures = MeasureWindowImport(options, file, *input);
    if (!figures || !figures->sampled.worker_start) {
      state.SkipWithError("the import did not run to its placement");
      break;
    }
    const std::optional<bench_fixtures::LibraryRead> library = bench_fixtures::ReadWithLibrary(file);
    if (!library) {
      state.SkipWithError("the library did not read the file");
      break;
    }
    const Sampled& sampled = figures->sampled;
    const double worker_seconds = Since(*sampled.worker_start, *sampled.worker_end);
    const double window_cores =
        worker_seconds > 0 ? (sampled.program_cpu_at_worker_end - sampled.program_cpu_at_worker_start) / worker_seconds
                           : 0;
    const double total = Since(figures->drop, figures->placed);
    state.SetIterationTime(total);
    state.counters["library_read_s"] = library->seconds;
    state.counters["library_peak_gib"] = library->peak_gib;
    state.counters["drop_to_placed_s"] = total;
    state.counters["total_to_library_read"] = total / library->seconds;
    state.counters["click_s"] = Since(figures->click, figures->placed);
    state.counters["click_shown_s"] = Since(figures->click, figures->shown);
    state.counters["worker_s"] = worker_seconds;
    state.counters["window_cores_while_worker_reads"] = window_cores;
    state.counters["peak_together_gib"] = sampled.together_peak_gib;
    state.counters["peak_to_library_peak"] = sampled.together_peak_gib / library->peak_gib;
    state.counters["undone"] = figures->undone ? 1 : 0;
    state.counters["reading_frame_s"] = figures->longest_reading_frame;
    state.counters["later_frame_s"] = MedianOf(figures->later_frames);

    std::printf("window import of %lld x %lld cells, from outside: stage, seconds, times the library's own read\n",
                static_cast<long long>(state.range(0)), static_cast<long long>(state.range(0)));
    PrintStage("library's own read (same run)", library->seconds, library->seconds);
    PrintStage("drop -> options accepted", Since(figures->drop, figures->accepted), library->seconds);
    PrintStage("accepted -> worker starts", Since(figures->accepted, *sampled.worker_start), library->seconds);
    PrintStage("worker reads", worker_seconds, library->seconds);
    PrintStage("worker ends -> Paste tool holds the component", Since(*sampled.worker_end, figures->paste_tool),
               library->seconds);
    PrintStage("Paste tool -> click (pointer moves)", Since(figures->paste_tool, figures->click), library->seconds);
    PrintStage("click -> placed component drawn", Since(figures->click, figures->placed), library->seconds);
    PrintStage("click -> its frame on screen", Since(figures->click, figures->shown), library->seconds);
    PrintStage("drop -> placed", total, library->seconds);
    PrintStage("longest frame while the import runs", figures->longest_reading_frame, library->seconds);
    PrintStage("later frames, median", MedianOf(figures->later_frames), library->seconds);
    std::printf("  later frames:");
    for (const double seconds : figures->later_frames) std::printf(" %.3f", seconds);
    std::printf(" s; %llu draw calls in the last\n", static_cast<unsigned long long>(figures->later_frame_draws));
    std::printf("  window while the worker reads: %.2f cores; one undo took it back: %s\n", window_cores,
                figures->undone ? "yes" : "no");
    std::printf(
        "  peak memory of program and worker together %.2f GiB (worker %.2f, program %.2f) against the "
        "library's read %.2f GiB (%.2fx)\n",
        sampled.together_peak_gib, sampled.worker_peak_gib, sampled.program_peak_gib, library->peak_gib,
        sampled.together_peak_gib / library->peak_gib);
  }
  std::filesystem::remove(file);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WindowImportPlacedByClick)
    ->Arg(bench_fixtures::kCells)
    ->Arg(316)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

bool Quick() {
  return std::getenv("QUARVEL_BENCH_QUICK") != nullptr;
}

// Ends the benchmark with `why`; the test build's quick run fails on what a full run only reports.
void Refuse(benchmark::State& state, const char* why) {
  if (Quick()) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
  }
  state.SkipWithError(why);
}

// `file`, in `folder`, dropped on the window and placed by a click, against the placed model saved as a project and
// dropped on a fresh window, in the same run. Both peaks are the sampled resident memory of the program and its
// worker together; the freed memory of the import is given back between the two.
void WindowImportAgainstOpen(benchmark::State& state, const std::filesystem::path& folder,
                             const std::filesystem::path& file) {
  if (!std::getenv("DISPLAY")) return Refuse(state, "needs a display: run under xvfb-run");
  auto input = xtest::XTestDriver::Open();
  if (!input) return Refuse(state, input.error().c_str());
  const std::filesystem::path project = folder / "placed.qrvl";
  AppOptions options;
  options.app_data = folder / "data";
  setenv("QUARVEL_WELCOME", "off", 1);
  for (auto _ : state) {
    const std::optional<WindowFigures> figures = MeasureWindowImport(options, file, *input, project);
    if (!figures || !figures->undone) return Refuse(state, "the import did not run to its placement");
    ::malloc_trim(0);
    // Its own data folder, so that no recovery file of the import's window is offered.
    AppOptions open_options = options;
    open_options.app_data = folder / "open-data";
    const std::optional<WindowOpen> opened = MeasureWindowOpen(open_options, project, *input);
    if (!opened) return Refuse(state, "the saved project did not open");
    const double placed = Since(figures->drop, figures->shown);
    state.SetIterationTime(placed);
    state.counters["drop_to_placed_s"] = placed;
    state.counters["click_shown_s"] = Since(figures->click, figures->shown);
    state.counters["open_project_s"] = opened->drop_to_shown_s;
    state.counters["placed_past_open_s"] = placed - opened->drop_to_shown_s;
    state.counters["peak_import_gib"] = figures->sampled.together_peak_gib;
    state.counters["peak_open_gib"] = opened->sampled.together_peak_gib;
    state.counters["peak_import_to_open"] =
        figures->sampled.together_peak_gib / std::max(opened->sampled.together_peak_gib, 1e-9);
    state.counters["later_frame_s"] = MedianOf(figures->later_frames);
    std::printf("  drop -> Paste tool %.3f s, -> click %.3f s, -> placed drawn %.3f s, -> shown %.3f s\n",
                Since(figures->drop, figures->paste_tool), Since(figures->paste_tool, figures->click),
                Since(figures->click, figures->placed), Since(figures->placed, figures->shown));
  }
}

std::filesystem::path BenchFolder(const char* name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// One mesh placed many times: the glTF forest of 1,000 nodes sharing a 2,000-triangle mesh, 300 nodes of a
// 5,000-triangle mesh and a COLLADA file of 200 node instances of a 10,000-triangle node (range 0), spread over the
// ground or upright in one vertical plane (range 1). QUARVEL_BENCH_QUICK=1 places a few dozen copies at most, as the
// test build runs it.
void BM_WindowImportPlacedMeshPlacedByClick(benchmark::State& state) {
  struct Case {
    const char* name;
    bench_fixtures::PlacedMesh mesh;
    bool collada;
  };
  const bool quick = Quick();
  const Case cases[] = {
      {"forest", {.placements = quick ? 40u : 1000u, .columns = 50, .rows = 20}, false},
      {"hall", {.placements = quick ? 12u : 300u, .columns = 50, .rows = 50}, false},
      {"hall", {.placements = quick ? 8u : 200u, .columns = 100, .rows = 50}, true},
  };
  Case c = cases[state.range(0)];
  c.mesh.upright = state.range(1) == 1;
  state.SetLabel(std::string(c.name) + (c.collada ? ".dae" : ".gltf") + (c.mesh.upright ? ", upright" : ", ground"));
  const std::filesystem::path folder = BenchFolder("quarvel_placed_import_bench");
  std::filesystem::path file = folder / (std::string(c.name) + ".dae");
  if (c.collada) {
    std::ofstream(file) << bench_fixtures::PlacedCollada(c.mesh);
  } else {
    file = bench_fixtures::WritePlacedGltf(folder, c.name, c.mesh);
  }
  WindowImportAgainstOpen(state, folder, file);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WindowImportPlacedMeshPlacedByClick)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A COLLADA file whose nodes each place the next twice, 17 levels deep (range 0), against a flat file of as many
// copies of the same triangle, one node placing another 65,536 times (range 1 is 1).
void BM_WindowImportColladaFanOutPlacedByClick(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const bool flat = state.range(1) == 1;
  state.SetLabel(flat ? "flat" : "fan-out");
  const std::filesystem::path folder = BenchFolder("quarvel_fan_out_import_bench");
  const std::filesystem::path file = folder / "fan_out.dae";
  std::ofstream(file) << (flat ? bench_fixtures::ColladaChain(2, 1 << (levels - 1))
                               : bench_fixtures::ColladaChain(levels, 2));
  WindowImportAgainstOpen(state, folder, file);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WindowImportColladaFanOutPlacedByClick)
    ->ArgsProduct({{17}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace app
