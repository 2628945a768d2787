// File calls that fail on purpose, for tests of how a write reports each failing step.
#pragma once

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string_view>

#include "foundation/files/AtomicFile.h"

namespace test {

// The system's calls with one step made to fail.
struct InjectedFileFailures {
  files::FileCalls full_disk;             // every write: no space left
  files::FileCalls failing_flush;         // flushing the file: an I/O error
  files::FileCalls failing_folder_flush;  // flushing its folder after the rename: an I/O error
};

inline InjectedFileFailures MakeInjectedFileFailures() {
  InjectedFileFailures failures{files::SystemFileCalls(), files::SystemFileCalls(), files::SystemFileCalls()};
  failures.full_disk.write = [](int, std::string_view) { return ENOSPC; };
  failures.failing_flush.flush = [](int) { return EIO; };
  failures.failing_folder_flush.flush_folder = [](const std::filesystem::path&) { return EIO; };
  return failures;
}

// Lowers the largest file this process may write, so that writing more fails with EFBIG (the signal the kernel
// would send instead is ignored meanwhile); both are restored at the end of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lowered{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = nullptr;
};

}  // namespace test
