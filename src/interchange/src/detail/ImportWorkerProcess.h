// Running the import worker from the program: started with posix_spawn, watched until its reply is whole or it
// exits, is stopped or runs out of time, and its reply taken from the shared memory it wrote into.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "detail/ImportReply.h"
#include "interchange/MeshImport.h"

namespace interchange::detail {

// Why no reply came; each becomes the refusal of the file.
enum class WorkerStop {
  kUnavailable,  // the worker could not be started
  kCrashed,      // it died, hit a limit of its own or exited with an error
  kTimedOut,
  kCancelled,
  kDamaged,   // its reply did not read back
  kTooLarge,  // its reply holds more than the program reads back
};

struct WorkerFailure {
  WorkerStop stop;
  std::string detail;  // what could not be started, or why the reply is damaged or too large
};

// The worker executable: beside the running program, or else where this build put it.
std::filesystem::path ImportWorkerPath();

// A worker that has handed over its whole reply and may still be ending: giving back the memory of its read takes
// a while, which the program can spend on the reply. Ends and reaps the worker when dropped unwaited.
class EndingWorker {
 public:
  EndingWorker(pid_t child, int exited, std::stop_token stop, std::chrono::steady_clock::time_point deadline);
  EndingWorker(EndingWorker&& other) noexcept;
  EndingWorker& operator=(EndingWorker&&) = delete;
  EndingWorker(const EndingWorker&) = delete;
  EndingWorker& operator=(const EndingWorker&) = delete;
  ~EndingWorker();

  // Waits until the worker says its reply is whole (true) or ends without saying so (false); the time limit or a
  // stop ends the wait. `whole` is the reading end of the pipe the worker says it on.
  [[nodiscard]] std::expected<bool, WorkerStop> WaitUntilWhole(int whole);
  // Waits for the worker to end on its own, ending it first on the time limit or a stop, and judges how it ended.
  // Waiting again returns the same judgement at once.
  [[nodiscard]] std::expected<void, WorkerFailure> Wait();

 private:
  // Waits for `child` to end and reaps it; how it ended badly, if it did.
  std::optional<WorkerStop> EndOnItsOwn(pid_t child) const;

  pid_t child_;
  int exited_;  // the worker's process descriptor
  std::stop_token stop_;
  std::chrono::steady_clock::time_point deadline_;
  std::optional<WorkerStop> failure_;  // how it ended badly, once waited for
};

struct ReceivedReply {
  ImportReply reply;
  EndingWorker worker;  // the reply counts only once this ended well
};

// The reply in `reply` (a memory file): mapped when `sealed` against changes, else copied out, since a process that
// still holds it may shrink or rewrite it during the read; a reply that changes size or ends early is damaged.
[[nodiscard]] std::expected<ImportReply, WorkerFailure> TakeImportReply(int reply, bool sealed);

// The worker's reply as soon as it is whole, or why none came; a damaged reply is reported only once the worker
// ended well, as its failure comes first.
[[nodiscard]] std::expected<ReceivedReply, WorkerFailure> ReceiveImportReply(const std::filesystem::path& file,
                                                                             std::string_view format_id,
                                                                             const MeshImportControl& control);

// ReceiveImportReply, then the worker waited for.
[[nodiscard]] std::expected<ImportReply, WorkerFailure> RunImportWorker(const std::filesystem::path& file,
                                                                        std::string_view format_id,
                                                                        const MeshImportControl& control);

}  // namespace interchange::detail
