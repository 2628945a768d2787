// Starts the import worker on one file, ends it on a time limit or a stop request, and reads back its reply.
#include "detail/ImportWorkerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

extern char** environ;

namespace interchange::detail {
namespace {

constexpr std::string_view kWorkerName = "quarvel-import-worker";
// How often a running worker is checked for a stop request.
constexpr int kStopPollMilliseconds = 20;
// The worker's allocator takes its heap in large steps, serves large blocks from it too and keeps what is freed,
// since the worker exits soon after its read. No huge pages: where memory is fragmented each one's first touch
// waits for the kernel to compact memory, which made a million-triangle read 5-6 s instead of 2 s.
constexpr std::string_view kTunablesName = "GLIBC_TUNABLES=";
constexpr char kWorkerTunables[] =
    "GLIBC_TUNABLES=glibc.malloc.top_pad=67108864:glibc.malloc.mmap_threshold=33554432:"
    "glibc.malloc.trim_threshold=4294967295";

class Descriptor {
 public:
  explicit Descriptor(int value) : value_(value) {}
  ~Descriptor() {
    if (value_ >= 0) close(value_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return value_; }

 private:
  int value_;
};

std::string ErrorText(int error) {
  return std::strerror(error);
}

// The program's environment with the worker's allocator settings in place of any of its own.
std::vector<char*> WorkerEnvironment() {
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(kTunablesName)) environment.push_back(*entry);
  }
  environment.push_back(const_cast<char*>(kWorkerTunables));
  environment.push_back(nullptr);
  return environment;
}

// posix_spawn with the reply memory as descriptor 3, output to /dev/null, nothing else inherited and every signal
// with its default action.
std::expected<pid_t, std::string> Spawn(const std::filesystem::path& worker, const std::vector<std::string>& arguments,
                                        int reply) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::unexpected(std::string("no spawn actions"));
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return std::unexpected(std::string("no spawn attributes"));
  }
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  int failed = posix_spawn_file_actions_adddup2(&actions, reply, 3);
  if (failed == 0) failed = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (failed == 0) failed = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (failed == 0) failed = posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  if (failed == 0) failed = posix_spawnattr_setsigmask(&attributes, &none);
  if (failed == 0) failed = posix_spawnattr_setsigdefault(&attributes, &all);
  if (failed == 0) failed = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  if (failed == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment = WorkerEnvironment();
    failed = posix_spawn(&child, worker.c_str(), &actions, &attributes, argv.data(), environment.data());
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::unexpected(ErrorText(failed));
  return child;
}

// Waits for the child to end on its own; ends it first when the time is up or a stop is requested.
std::expected<int, WorkerStop> Watch(pid_t child, const MeshImportControl& control) {
  const auto deadline = std::chrono::steady_clock::now() + control.time_limit;
  const Descriptor exited(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  std::optional<WorkerStop> stopped;
  if (exited.Get() < 0) stopped = WorkerStop::kCrashed;
  while (!stopped) {
    if (control.stop.stop_requested()) stopped = WorkerStop::kCancelled;
    if (std::chrono::steady_clock::now() >= deadline) stopped = WorkerStop::kTimedOut;
    pollfd watch{.fd = exited.Get(), .events = POLLIN, .revents = 0};
    if (!stopped && poll(&watch, 1, kStopPollMilliseconds) > 0) break;
  }
  if (stopped) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopped) return std::unexpected(*stopped);
  // The worker's own processor-time limit, which equals the time limit, may end a busy worker just before the
  // deadline here does: that is the time limit too.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return std::unexpected(WorkerStop::kTimedOut);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected(WorkerStop::kCrashed);
  return status;
}

std::expected<ImportReply, WorkerFailure> TakeReply(int reply) {
  struct stat status {};
  if (fstat(reply, &status) != 0) return std::unexpected(WorkerFailure{WorkerStop::kDamaged, ErrorText(errno)});
  const auto size = static_cast<size_t>(status.st_size);
  if (size == 0) return std::unexpected(WorkerFailure{WorkerStop::kDamaged, "it is empty"});
  if (size > kMaxReplyBytes) return std::unexpected(WorkerFailure{WorkerStop::kDamaged, "it is too large"});
  // Mapped in whole at once rather than page by page as the reading touches it.
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, reply, 0);
  if (mapped == MAP_FAILED) return std::unexpected(WorkerFailure{WorkerStop::kDamaged, ErrorText(errno)});
  auto read = ReadImportReply({static_cast<const uint8_t*>(mapped), size});
  munmap(mapped, size);
  if (!read) return std::unexpected(WorkerFailure{WorkerStop::kDamaged, std::move(read.error())});
  return std::move(*read);
}

}  // namespace

std::filesystem::path ImportWorkerPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::path beside = program.parent_path() / kWorkerName;
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return QUARVEL_IMPORT_WORKER_BUILT;
}

std::expected<ImportReply, WorkerFailure> RunImportWorker(const std::filesystem::path& file, std::string_view format_id,
                                                          const MeshImportControl& control) {
  const Descriptor reply(memfd_create("quarvel-import-reply", MFD_CLOEXEC));
  if (reply.Get() < 0) return std::unexpected(WorkerFailure{WorkerStop::kUnavailable, ErrorText(errno)});
  const std::filesystem::path worker = ImportWorkerPath();
  const auto seconds = std::max<int64_t>(control.time_limit.count(), 1);
  std::vector<std::string> arguments{worker.string(), file.string(), std::string(format_id), std::to_string(seconds),
                                     std::to_string(control.memory_limit)};
  if (!control.fault_for_tests.empty()) arguments.push_back(control.fault_for_tests);
  const auto child = Spawn(worker, arguments, reply.Get());
  if (!child) return std::unexpected(WorkerFailure{WorkerStop::kUnavailable, child.error()});
  if (auto watched = Watch(*child, control); !watched) return std::unexpected(WorkerFailure{watched.error(), {}});
  return TakeReply(reply.Get());
}

}  // namespace interchange::detail
