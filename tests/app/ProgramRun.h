// The built program run as a child process, for tests that start it the way a user or another program does.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace app_test {

// "NAME=value" texts.
using Variables = std::vector<std::string>;

// Where the program's standard input comes from: the test's own, or a pipe the test holds open and writes nothing to
// (the automation server takes its messages only from a pipe).
enum class Input { kInherited, kPipe };

// The program started in `folder` with the arguments after its name, its data folder inside `folder`, the variables
// given set and its output in folder/stdout.txt and folder/stderr.txt. Killed when still running at the end.
class ProgramRun {
 public:
  ProgramRun(const std::filesystem::path& program, const std::filesystem::path& folder,
             std::vector<std::string> arguments, Variables set = {}, Input input = Input::kInherited)
      : folder_(folder) {
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    set.push_back("QUARVEL_DATA_DIR=" + (folder / "data").string());
    Variables variables = set;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view name = std::string_view(*variable).substr(0, std::string_view(*variable).find('=') + 1);
      if (std::ranges::none_of(set, [&](const std::string& given) { return given.starts_with(name); })) {
        variables.emplace_back(*variable);
      }
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int input_pipe[2] = {-1, -1};
    // A write to a program that has ended fails instead of ending the test.
    if (input == Input::kPipe) ::signal(SIGPIPE, SIG_IGN);
    if (input == Input::kPipe && ::pipe2(input_pipe, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, input_pipe[0], STDIN_FILENO);
      input_writer_ = input_pipe[1];
    }
    // The shutdown signals start at their defaults, as under a shell, even when the test runner ignores one.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (input_pipe[0] >= 0) ::close(input_pipe[0]);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    Kill();
    if (input_writer_ >= 0) ::close(input_writer_);
  }

  bool Started() const { return pid_ > 0; }
  bool Running() {
    if (pid_ <= 0 || code_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ending_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return false;
  }
  // The signal that ended the program without its own say, 0 when it exited itself (or still runs).
  int EndingSignal() const { return ending_signal_; }
  void Signal(int number) const {
    if (pid_ > 0 && !code_) ::kill(pid_, number);
  }
  // Writes to the standard input pipe (Input::kPipe).
  bool Write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t written = ::write(input_writer_, bytes.data(), bytes.size());
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
  }
  // The exit code once the program has ended within the limit; it is killed after that.
  std::optional<int> Wait(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return code_;
  }
  // Ends it the way a crash does: nothing of its own runs.
  void Kill() {
    if (!Running()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    code_ = 128 + SIGKILL;
    ending_signal_ = SIGKILL;
  }
  std::string Output() const { return ReadAll(folder_ / "stdout.txt"); }
  std::string Errors() const { return ReadAll(folder_ / "stderr.txt"); }

 private:
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int input_writer_ = -1;
  std::optional<int> code_;
  int ending_signal_ = 0;
};

}  // namespace app_test
