// What one automation call costs end to end: the program runs in a window (under a virtual X server) with
// --mcp=input, and this client writes camera_get calls to its standard input and waits for each answer on its
// standard output. Reports the median and 95th percentile round trip beside the goal, and the program's resident
// memory after 1,000 and after 10,000 calls.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMedianMs = 5.0;

// The program over two pipes; killed when the client ends.
class Child {
 public:
  static std::optional<Child> Start(const std::filesystem::path& data) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
      dup2(to_child[0], STDIN_FILENO);
      dup2(from_child[1], STDOUT_FILENO);
      close(to_child[1]);
      close(from_child[0]);
      const std::string app_data = data.string();
      execl(QUARVEL_EXECUTABLE, QUARVEL_EXECUTABLE, "--mcp=input", "--app-data", app_data.c_str(), nullptr);
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    return Child(pid, to_child[1], from_child[0]);
  }
  Child(Child&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)),
        input_(std::exchange(other.input_, -1)),
        output_(std::exchange(other.output_, -1)) {}
  ~Child() {
    if (pid_ <= 0) return;
    close(input_);
    close(output_);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  bool Send(const std::string& line) {
    size_t written = 0;
    while (written < line.size()) {
      const ssize_t count = write(input_, line.data() + written, line.size() - written);
      if (count <= 0) return false;
      written += static_cast<size_t>(count);
    }
    return true;
  }
  // The next line, or none after 60 seconds or at the end of output.
  std::optional<std::string> ReadLine() {
    for (;;) {
      if (const size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      pollfd entry{.fd = output_, .events = POLLIN, .revents = 0};
      if (poll(&entry, 1, 60'000) <= 0) return std::nullopt;
      char buffer[65536];
      const ssize_t count = read(output_, buffer, sizeof buffer);
      if (count <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<size_t>(count));
    }
  }
  // Resident set size in KiB, from /proc.
  double ResidentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
      if (key == "VmRSS:") {
        double kib = 0;
        status >> kib;
        return kib;
      }
    }
    return 0;
  }

 private:
  Child(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  pid_t pid_;
  int input_;
  int output_;
  std::string pending_;
};

std::string CameraGet(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"camera_get","arguments":{}}})" + "\n";
}

double Percentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_CameraGetRoundTrip(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("quarvel_mcp_bench_" + std::to_string(getpid()));
  for (auto _ : state) {
    auto child = Child::Start(data);
    if (!child ||
        !child->Send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})"
                     "\n") ||
        !child->ReadLine()) {
      state.SkipWithError("the program did not answer");
      break;
    }
    std::vector<double> round_trips;
    double resident_after_1000 = 0;
    const auto start = Clock::now();
    for (int id = 1; id <= 10'000; ++id) {
      const auto sent = Clock::now();
      if (!child->Send(CameraGet(id)) || !child->ReadLine()) {
        state.SkipWithError("a call was not answered");
        break;
      }
      if (id <= 1000) round_trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      if (id == 1000) resident_after_1000 = child->ResidentKiB();
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (round_trips.size() < 1000) break;
    state.counters["median_ms"] = Percentile(round_trips, 0.5);
    state.counters["p95_ms"] = Percentile(round_trips, 0.95);
    state.counters["goal_median_ms"] = kGoalMedianMs;
    state.counters["resident_growth_kib"] = child->ResidentKiB() - resident_after_1000;
    state.counters["goal_growth_kib"] = 1024;
  }
  std::filesystem::remove_all(data);
}

BENCHMARK(BM_CameraGetRoundTrip)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
