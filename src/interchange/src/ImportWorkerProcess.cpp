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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/parallel/HeapSteps.h"

extern char** environ;

namespace interchange::detail {
namespace {

constexpr std::string_view kWorkerName = "quarvel-import-worker";
// What a reply read while its worker still runs is sealed against: changes, shrinking and growing, and more seals.
constexpr int kReplySeals = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
// The reply's memory taken while the worker reads, up to this much: as much as the model file holds, which an OBJ
// file's reply fits in, so that the worker's writing finds its pages there already.
constexpr uint64_t kMostReplyTakenAhead = uint64_t{64} << 20;
// How often a running worker is checked for a stop request.
constexpr int kStopPollMilliseconds = 20;
constexpr std::string_view kTunablesName = "GLIBC_TUNABLES=";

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

// The program's environment with the worker's allocator settings in place of any of its own. No huge pages: where
// memory is fragmented each one's first touch waits for the kernel to compact memory, which made a million-triangle
// read 5-6 s instead of 2 s.
std::vector<char*> WorkerEnvironment() {
  static const std::string tunables = parallel::HeapStepsTunablesKeepingFreed();
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(kTunablesName)) environment.push_back(*entry);
  }
  environment.push_back(const_cast<char*>(tunables.c_str()));
  environment.push_back(nullptr);
  return environment;
}

// posix_spawn with the reply memory as descriptor 3, the pipe's writing end as 4, output to /dev/null, nothing else
// inherited and every signal with its default action.
std::expected<pid_t, std::string> Spawn(const std::filesystem::path& worker, const std::vector<std::string>& arguments,
                                        int reply, int whole) {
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
  if (failed == 0) failed = posix_spawn_file_actions_adddup2(&actions, whole, 4);
  if (failed == 0) failed = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (failed == 0) failed = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (failed == 0) failed = posix_spawn_file_actions_addclosefrom_np(&actions, 5);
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

// Ends the child now and reaps it.
void EndNow(pid_t child) {
  kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// Gives the reply its pages without changing its size; where that fails, the worker's writing takes them.
void TakeReplyMemoryAhead(int reply, const std::filesystem::path& file) {
  std::error_code error;
  const uint64_t file_size = std::filesystem::file_size(file, error);
  if (error || file_size == 0) return;
  (void)fallocate(reply, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(std::min(file_size, kMostReplyTakenAhead)));
}

std::expected<ImportReply, WorkerFailure> Refused(ReplyFault fault) {
  return std::unexpected(
      WorkerFailure{fault.too_large ? WorkerStop::kTooLarge : WorkerStop::kDamaged, std::move(fault.why)});
}

// The unsealed reply copied into memory of our own: whatever else holds it may shrink or rewrite it meanwhile, which
// a mapping would turn into a fault of this process.
std::expected<ImportReply, WorkerFailure> CopyReply(int reply, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
  if (copy == nullptr) return Refused({true, "the scene it holds does not fit in memory"});
  for (size_t done = 0; done < size;) {
    const ssize_t got = pread(reply, copy.get() + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Refused({false, "it ends early"});
    done += static_cast<size_t>(got);
  }
  struct stat after {};
  if (fstat(reply, &after) != 0 || static_cast<size_t>(after.st_size) != size) {
    return Refused({false, "it changed while it was read"});
  }
  auto read = ReadImportReply({copy.get(), size});
  if (!read) return Refused(std::move(read.error()));
  return std::move(*read);
}

}  // namespace

std::expected<ImportReply, WorkerFailure> TakeImportReply(int reply, bool sealed) {
  struct stat status {};
  if (fstat(reply, &status) != 0) return std::unexpected(WorkerFailure{WorkerStop::kDamaged, ErrorText(errno)});
  const auto size = static_cast<size_t>(status.st_size);
  if (size == 0) return std::unexpected(WorkerFailure{WorkerStop::kDamaged, "it is empty"});
  if (size > kMaxReplyBytes) return std::unexpected(WorkerFailure{WorkerStop::kTooLarge, ReplySizeText()});
  if (!sealed) return CopyReply(reply, size);
  // Sealed memory holds still: mapped in whole at once rather than page by page as the reading touches it.
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, reply, 0);
  if (mapped == MAP_FAILED) return std::unexpected(WorkerFailure{WorkerStop::kDamaged, ErrorText(errno)});
  auto read = ReadImportReply({static_cast<const uint8_t*>(mapped), size});
  munmap(mapped, size);
  if (!read) return Refused(std::move(read.error()));
  return std::move(*read);
}

EndingWorker::EndingWorker(pid_t child, int exited, std::stop_token stop,
                           std::chrono::steady_clock::time_point deadline)
    : child_(child), exited_(exited), stop_(std::move(stop)), deadline_(deadline) {}

EndingWorker::EndingWorker(EndingWorker&& other) noexcept
    : child_(std::exchange(other.child_, -1)),
      exited_(std::exchange(other.exited_, -1)),
      stop_(std::move(other.stop_)),
      deadline_(other.deadline_),
      failure_(other.failure_) {}

EndingWorker::~EndingWorker() {
  if (child_ >= 0) EndNow(child_);
  if (exited_ >= 0) close(exited_);
}

std::expected<bool, WorkerStop> EndingWorker::WaitUntilWhole(int whole) {
  if (exited_ < 0) return std::unexpected(WorkerStop::kCrashed);
  pollfd watch[2] = {{.fd = exited_, .events = POLLIN, .revents = 0}, {.fd = whole, .events = POLLIN, .revents = 0}};
  // Without a byte the pipe only closes: the worker ended, or is ending, without saying so.
  nfds_t watched = 2;
  for (;;) {
    if (stop_.stop_requested()) return std::unexpected(WorkerStop::kCancelled);
    if (std::chrono::steady_clock::now() >= deadline_) return std::unexpected(WorkerStop::kTimedOut);
    if (poll(watch, watched, kStopPollMilliseconds) <= 0) continue;
    if (watched == 2 && (watch[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char said = 0;
      const ssize_t got = read(whole, &said, 1);
      if (got == 1) return true;
      if (got == 0 || errno != EINTR) watched = 1;
    }
    if ((watch[0].revents & POLLIN) != 0) return false;
  }
}

std::expected<void, WorkerFailure> EndingWorker::Wait() {
  if (child_ >= 0) failure_ = EndOnItsOwn(std::exchange(child_, -1));
  if (failure_) return std::unexpected(WorkerFailure{*failure_, {}});
  return {};
}

std::optional<WorkerStop> EndingWorker::EndOnItsOwn(pid_t child) const {
  std::optional<WorkerStop> stopped;
  if (exited_ < 0) stopped = WorkerStop::kCrashed;
  while (!stopped) {
    if (stop_.stop_requested()) stopped = WorkerStop::kCancelled;
    if (std::chrono::steady_clock::now() >= deadline_) stopped = WorkerStop::kTimedOut;
    pollfd watch{.fd = exited_, .events = POLLIN, .revents = 0};
    if (!stopped && poll(&watch, 1, kStopPollMilliseconds) > 0) break;
  }
  if (stopped) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopped) return stopped;
  // The worker's own processor-time limit, which equals the time limit, may end a busy worker just before the
  // deadline here does: that is the time limit too.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return WorkerStop::kTimedOut;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return WorkerStop::kCrashed;
  return std::nullopt;
}

std::filesystem::path ImportWorkerPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::path beside = program.parent_path() / kWorkerName;
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return QUARVEL_IMPORT_WORKER_BUILT;
}

std::expected<ReceivedReply, WorkerFailure> ReceiveImportReply(const std::filesystem::path& file,
                                                               std::string_view format_id,
                                                               const MeshImportControl& control) {
  const Descriptor reply(memfd_create("quarvel-import-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (reply.Get() < 0) return std::unexpected(WorkerFailure{WorkerStop::kUnavailable, ErrorText(errno)});
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(WorkerFailure{WorkerStop::kUnavailable, ErrorText(errno)});
  const Descriptor whole(ends[0]);
  const std::filesystem::path worker = ImportWorkerPath();
  const auto seconds = std::max<int64_t>(control.time_limit.count(), 1);
  std::vector<std::string> arguments{worker.string(), file.string(), std::string(format_id), std::to_string(seconds),
                                     std::to_string(control.memory_limit)};
  if (!control.fault_for_tests.empty()) arguments.push_back(control.fault_for_tests);
  std::expected<pid_t, std::string> child = [&] {
    // Only the worker holds the writing end from here on, so the pipe closes when it ends.
    const Descriptor whole_end(ends[1]);
    return Spawn(worker, arguments, reply.Get(), whole_end.Get());
  }();
  if (!child) return std::unexpected(WorkerFailure{WorkerStop::kUnavailable, child.error()});
  TakeReplyMemoryAhead(reply.Get(), file);
  EndingWorker ending(*child, static_cast<int>(syscall(SYS_pidfd_open, *child, 0)), control.stop,
                      std::chrono::steady_clock::now() + control.time_limit);
  const std::expected<bool, WorkerStop> said_whole = ending.WaitUntilWhole(whole.Get());
  if (!said_whole) return std::unexpected(WorkerFailure{said_whole.error(), {}});
  // The reply of a worker still running is read only once sealed against any change, which a worker gone wrong
  // might make while it is read. A worker that ended without saying so, or whose reply cannot be sealed, is judged
  // by its end first, as is one whose reply is damaged.
  // A reply that cannot be sealed is read by copy: a process the worker left behind may still hold it.
  const bool sealed = *said_whole && fcntl(reply.Get(), F_ADD_SEALS, kReplySeals) == 0;
  if (!sealed) {
    if (auto ended = ending.Wait(); !ended) return std::unexpected(std::move(ended.error()));
  }
  auto taken = TakeImportReply(reply.Get(), sealed);
  if (!taken) {
    if (auto ended = ending.Wait(); !ended) return std::unexpected(std::move(ended.error()));
    return std::unexpected(std::move(taken.error()));
  }
  return ReceivedReply{.reply = std::move(*taken), .worker = std::move(ending)};
}

std::expected<ImportReply, WorkerFailure> RunImportWorker(const std::filesystem::path& file, std::string_view format_id,
                                                          const MeshImportControl& control) {
  auto received = ReceiveImportReply(file, format_id, control);
  if (!received) return std::unexpected(std::move(received.error()));
  if (auto ended = received->worker.Wait(); !ended) return std::unexpected(std::move(ended.error()));
  return std::move(received->reply);
}

}  // namespace interchange::detail
