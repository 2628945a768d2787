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
    if (input == Input::kPipe && ::pipe2(input_pipe, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, input_pipe[0], STDIN_FILENO);
      input_writer_ = input_pipe[1];
    }
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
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
    return false;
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
};

}  // namespace app_test
