// Running the import worker from the program: started with posix_spawn, watched until it exits, is stopped or runs out
// of time, and its reply taken from the shared memory it wrote into.
#pragma once

#include <expected>
#include <filesystem>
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
  kDamaged,  // its reply did not read back
};

struct WorkerFailure {
  WorkerStop stop;
  std::string detail;  // what could not be started, or why the reply is damaged
};

// The worker executable: beside the running program, or else where this build put it.
std::filesystem::path ImportWorkerPath();

[[nodiscard]] std::expected<ImportReply, WorkerFailure> RunImportWorker(const std::filesystem::path& file,
                                                                        std::string_view format_id,
                                                                        const MeshImportControl& control);

}  // namespace interchange::detail
