// Opening a web address in the user's browser or a folder in the file manager through the system opener.
#include "gui/OpenInBrowser.h"

#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "foundation/http/BrowsableAddress.h"
#include "platform/Window.h"

extern char** environ;

namespace gui {

namespace {

// The address whose opener ended with a failure, until the interface takes it.
std::mutex failed_lock;
std::optional<std::string> failed_address;

// The system's opener with one argument, which an absolute path or an https address never lets it read as an option.
// `address` is kept for the interface when the opener ran but could not open it.
bool SpawnOpener(std::string argument, bool address) {
  std::string program = "xdg-open";
  char* arguments[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
  if (failed != 0) {
    spdlog::warn("Could not start xdg-open for '{}': error {}.", argument, failed);
    return false;
  }
  // The opener returns quickly; waiting on a side thread keeps it from lingering as a zombie and hears its outcome.
  std::thread([child, address, argument = std::move(argument)]() mutable {
    int status = 0;
    if (waitpid(child, &status, 0) != child || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return;
    spdlog::warn("xdg-open could not open '{}': it ended with status {}.", argument,
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (!address) return;
    {
      const std::lock_guard lock(failed_lock);
      failed_address = std::move(argument);
    }
    platform::WakeUp();
  }).detach();
  return true;
}

}  // namespace

bool OpenInBrowser(std::string_view address) {
  if (!http::IsBrowsableAddress(address)) {
    spdlog::warn("Not opening '{}': only https addresses open in the browser.", address);
    return false;
  }
  return SpawnOpener(std::string(address), true);
}

std::optional<std::string> TakeFailedOpening() {
  const std::lock_guard lock(failed_lock);
  return std::exchange(failed_address, std::nullopt);
}

bool OpenFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) {
    spdlog::warn("Not opening '{}': it is not an existing folder.", folder.string());
    return false;
  }
  return SpawnOpener(folder.string(), false);
}

}  // namespace gui
