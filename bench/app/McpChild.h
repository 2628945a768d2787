// The built program as an automation client's child, over two pipes, for the benchmarks that time its answers.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bench_mcp {

// The program over two pipes; killed when the client ends.
class McpChild {
 public:
  // Runs the program with `mode` ("--mcp=input" or "--mcp=agent"), its data in `data` and the further arguments after
  // those. It reports no usage statistics.
  static std::optional<McpChild> Start(const std::string& mode, const std::filesystem::path& data,
                                       std::vector<std::string> arguments = {}) {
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
      arguments.insert(arguments.begin(), {QUARVEL_EXECUTABLE, mode, "--app-data", data.string()});
      setenv("QUARVEL_ANALYTICS", "off", 1);
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(QUARVEL_EXECUTABLE, argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    return McpChild(pid, to_child[1], from_child[0]);
  }
  McpChild(McpChild&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)),
        input_(std::exchange(other.input_, -1)),
        output_(std::exchange(other.output_, -1)) {}
  ~McpChild() {
    if (pid_ <= 0) return;
    close(input_);
    close(output_);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  // Sends "initialize" and waits for its answer.
  bool Initialize() {
    return Send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})"
                "\n") &&
           ReadLine().has_value();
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
  // The next line, or none after `timeout_ms` (60 seconds) or at the end of output.
  std::optional<std::string> ReadLine(int timeout_ms = 60'000) {
    for (;;) {
      if (const size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      pollfd entry{.fd = output_, .events = POLLIN, .revents = 0};
      if (poll(&entry, 1, timeout_ms) <= 0) return std::nullopt;
      char buffer[65536];
      const ssize_t count = read(output_, buffer, sizeof buffer);
      if (count <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<size_t>(count));
    }
  }
  // Processor seconds the program used so far, user and system, from /proc.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which may hold spaces, start at its closing parenthesis.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // utime and stime are the 12th and 13th fields after the name.
    for (int index = 1; index <= 13 && fields >> field; ++index) {
      if (index >= 12) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // Resident set size in KiB, from /proc.
  double ResidentKiB() const { return StatusKiB("VmRSS:"); }
  // The largest resident set size so far in KiB, from /proc.
  double PeakResidentKiB() const { return StatusKiB("VmHWM:"); }

 private:
  McpChild(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  double StatusKiB(const std::string& wanted) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
      if (key == wanted) {
        double kib = 0;
        status >> kib;
        return kib;
      }
    }
    return 0;
  }
  pid_t pid_;
  int input_;
  int output_;
  std::string pending_;
};

// One "tools/call" line; `arguments` is a JSON object.
inline std::string ToolCall(int id, const std::string& name, const std::string& arguments = "{}") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + name +
         R"(","arguments":)" + arguments + "}}\n";
}

inline double Percentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace bench_mcp
