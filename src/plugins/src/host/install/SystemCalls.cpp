// The install transaction's system calls, each first offered to the fault hook.
#include "host/install/SystemCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace plugins {
namespace {

// Wraps the file system calls of an install so that a hook can make each of them fail on demand.
// The hook is one process-wide object, built on first use; a wrapper asks it first and, on a
// nonzero error number, returns -1 with that errno and touches nothing on disk. Callers thus
// handle injected and real failures the same way. Set the hook before other threads begin making
// these calls.
InstallFaultHook& Hook() {
  static InstallFaultHook hook;
  return hook;
}

}  // namespace

void SetInstallFaultHook(InstallFaultHook hook) {
  Hook() = std::move(hook);
}

namespace detail {

int InjectedFault(InstallCall call) {
  // Calling an empty std::function would throw, so having no hook counts as no fault.
  return Hook() ? Hook()(call) : 0;
}

namespace {

// -1 with errno set when the hook fails the call.
bool Refused(InstallCall call) {
  const int error = InjectedFault(call);
  if (error == 0) return false;
  errno = error;
  return true;
}

}  // namespace

// O_EXCL makes an existing path, even a dangling link, fail with EEXIST. The caller owns the
// descriptor and must close it.
int CreateNewFile(const std::filesystem::path& path, InstallCall call) {
  if (Refused(call)) return -1;
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

int WriteAll(int descriptor, std::string_view bytes, InstallCall call) {
  // The hook is asked once for the whole text, not for each write below.
  if (Refused(call)) return -1;
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes makes no progress, so it ends the loop as a failure instead of
    // spinning.
    if (written <= 0) return -1;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

int SyncDescriptor(int descriptor, InstallCall call) {
  if (Refused(call)) return -1;
  return ::fsync(descriptor);
}

int SyncFolder(const std::filesystem::path& folder, InstallCall call) {
  if (Refused(call)) return -1;
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  const int synced = ::fsync(descriptor);
  // close may change errno, so the result of fsync is kept across it.
  const int saved = errno;
  ::close(descriptor);
  errno = saved;
  return synced;
}

int MakeFolder(const std::filesystem::path& path, InstallCall call) {
  if (Refused(call)) return -1;
  return ::mkdir(path.c_str(), 0755);
}

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, InstallCall call) {
  if (Refused(call)) return -1;
  // Plain rename would replace an empty folder at the destination.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

std::string ErrorText(int error) {
  return std::system_category().message(error);
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace detail
}  // namespace plugins
