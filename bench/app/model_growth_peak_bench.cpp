// The program's peak resident memory under the default script budgets, in the window (over the automation protocol,
// under a virtual X server, the model drawn after the run) and without one (--background): a script that grows the
// model without end must stop with the model-growth message and a peak within the budget and 1 GiB, and the largest
// ordinary builds (the million-quad grid in one mesh, the 24-sphere chain united one by one and in one operation)
// must finish. Each runs once; the peaks are multi-GB, so run this benchmark alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "McpChild.h"
#include "OverlappingSpheresScript.h"
#include "scripting/RunOptions.h"

namespace app {
namespace {

constexpr double kKibPerGib = 1024.0 * 1024.0;
constexpr const char* kGrowthMessage = "Scripts may add up to ";

// Rows of 20,000 loose triangles, each row an operation of its own, without end.
constexpr const char* kRunawayScript =
    "const m = quarvel.activeModel;\n"
    "for (let row = 0; ; ++row) {\n"
    "  const mesh = new quarvel.MeshBuilder();\n"
    "  for (let i = 0; i < 20000; ++i) {\n"
    "    const x = i * 1e-3, y = row * 2e-3;\n"
    "    mesh.addPolygon([[x, y, 0], [x + 1e-3, y, 0], [x, y + 1e-3, 0]]);\n"
    "  }\n"
    "  m.operation('Mesh', () => m.entities.addMesh(mesh));\n"
    "}\n";

constexpr const char* kGridScript =
    "const m = quarvel.activeModel;\n"
    "const n = 1000, mesh = new quarvel.MeshBuilder();\n"
    "for (let j = 0; j <= n; ++j) for (let i = 0; i <= n; ++i) mesh.addPoint([i, j, 0]);\n"
    "for (let j = 0; j < n; ++j) for (let i = 0; i < n; ++i) {\n"
    "  const a = j * (n + 1) + i;\n"
    "  mesh.addPolygon([a, a + 1, a + n + 2, a + n + 1]);\n"
    "}\n"
    "m.operation('Grid', () => { m.entities.addMesh(mesh); });\n";

// Triangulated spheres of 96 segments, their centres 0.35 apart, each in a group of its own.
std::string SphereFunction() {
  return "const m = quarvel.activeModel;\n" + bench_fixtures::SphereGroupFunction(48, 96);
}

std::string ChainOneByOne() {
  return SphereFunction() +
         "let chain = null;\n"
         "for (let k = 0; k < 24; ++k) {\n"
         "  m.operation('Sphere', () => {\n"
         "    const g = sphere(k);\n"
         "    chain = chain === null ? g : m.entities.union([chain, g]);\n"
         "  });\n"
         "}\n";
}

std::string ChainInOneOperation() {
  return SphereFunction() +
         "m.operation('Chain', () => {\n"
         "  let chain = null;\n"
         "  for (let k = 0; k < 24; ++k) {\n"
         "    const g = sphere(k);\n"
         "    chain = chain === null ? g : m.entities.union([chain, g]);\n"
         "  }\n"
         "});\n";
}

struct Outcome {
  double peak_gib = 0;
  bool stopped_by_growth = false;
  bool failed = false;
};

std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / ("quarvel-growth-peak-" + std::to_string(::getpid()));
}

// The script run with --background; its peak from the kernel's account of the child.
std::expected<Outcome, std::string> RunInBackground(const std::string& script) {
  const std::filesystem::path folder = Folder();
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / "script.js";
  std::ofstream(path) << script;
  const std::filesystem::path errors = folder / "errors.txt";
  const pid_t pid = fork();
  if (pid < 0) return std::unexpected("fork failed");
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen(errors.c_str(), "w", stderr);
    execl(QUARVEL_EXECUTABLE, QUARVEL_EXECUTABLE, "--background", "--run-script", path.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return std::unexpected("the program was lost");
  std::ifstream read(errors);
  const std::string text((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  return Outcome{.peak_gib = static_cast<double>(usage.ru_maxrss) / kKibPerGib,
                 .stopped_by_growth = text.find(kGrowthMessage) != std::string::npos,
                 .failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0};
}

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

// The script run over the automation protocol in the window, then the model drawn twice with a pause between.
std::expected<Outcome, std::string> RunInWindow(const std::string& script) {
  const std::filesystem::path data = Folder() / "data";
  std::filesystem::create_directories(data);
  auto child = bench_mcp::McpChild::Start("--mcp=agent", data);
  if (!child || !child->Initialize()) return std::unexpected("the program did not start");
  if (!child->Send(
          bench_mcp::ToolCall(1, "run_script", R"({"timeoutMs":600000,"source":)" + JsonString(script) + "}"))) {
    return std::unexpected("the script was not sent");
  }
  const auto answer = child->ReadLine(900'000);
  if (!answer) return std::unexpected("the script was not answered");
  Outcome outcome{.stopped_by_growth = answer->find(kGrowthMessage) != std::string::npos,
                  .failed = answer->find(R"("isError":true)") != std::string::npos};
  for (int id = 2; id <= 3; ++id) {
    if (!child->Send(bench_mcp::ToolCall(id, "screenshot")) || !child->ReadLine(300'000)) {
      return std::unexpected("the model was not drawn");
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
  }
  outcome.peak_gib = child->PeakResidentKiB() / kKibPerGib;
  return outcome;
}

void Report(benchmark::State& state, const std::expected<Outcome, std::string>& outcome, bool runaway) {
  if (!outcome) {
    state.SkipWithError(outcome.error().c_str());
    return;
  }
  const double limit = static_cast<double>(scripting::kProgramModelGrowthLimit >> 30) + 1.0;
  state.counters["peak_GiB"] = outcome->peak_gib;
  state.counters["budget_plus_1_GiB"] = limit;
  state.counters["within"] = outcome->peak_gib <= limit ? 1 : 0;
  // A runaway must stop with the growth message; a build must finish.
  state.counters["as_promised"] = runaway ? (outcome->stopped_by_growth ? 1 : 0) : (outcome->failed ? 0 : 1);
}

enum Where { kBackground, kWindow };

template <typename Script>
void RunCase(benchmark::State& state, Script script, bool runaway) {
  const bool window = state.range(0) == kWindow;
  if (window && !std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  state.SetLabel(window ? "window" : "background");
  for (auto _ : state) {
    const std::string text = script();
    Report(state, window ? RunInWindow(text) : RunInBackground(text), runaway);
  }
  std::filesystem::remove_all(Folder());
}

void BM_RunawayScript(benchmark::State& state) {
  RunCase(
      state, [] { return std::string(kRunawayScript); }, true);
}
void BM_MillionQuadGrid(benchmark::State& state) {
  RunCase(
      state, [] { return std::string(kGridScript); }, false);
}
void BM_SphereChainOneByOne(benchmark::State& state) {
  RunCase(state, ChainOneByOne, false);
}
void BM_SphereChainInOneOperation(benchmark::State& state) {
  RunCase(state, ChainInOneOperation, false);
}
BENCHMARK(BM_RunawayScript)->Arg(kBackground)->Arg(kWindow)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MillionQuadGrid)->Arg(kBackground)->Arg(kWindow)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SphereChainOneByOne)->Arg(kBackground)->Arg(kWindow)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SphereChainInOneOperation)->Arg(kBackground)->Arg(kWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace app
