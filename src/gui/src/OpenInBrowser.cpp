// Opening a web address in the user's browser or a folder in the file manager through the system opener.
#include "gui/OpenInBrowser.h"

#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "foundation/http/BrowsableAddress.h"

extern char** environ;

namespace gui {

namespace {

// The system's opener with one argument, which an absolute path or an https address never lets it read as an option.
bool SpawnOpener(std::string argument) {
  std::string program = "xdg-open";
  char* arguments[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
  if (failed != 0) {
    spdlog::warn("Could not start xdg-open for '{}': error {}.", argument, failed);
    return false;
  }
  // The opener returns quickly; waiting on a side thread keeps it from lingering as a zombie.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}

}  // namespace

bool OpenInBrowser(std::string_view address) {
  if (!http::IsBrowsableAddress(address)) {
    spdlog::warn("Not opening '{}': only https addresses open in the browser.", address);
    return false;
  }
  return SpawnOpener(std::string(address));
}

bool OpenFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) {
    spdlog::warn("Not opening '{}': it is not an existing folder.", folder.string());
    return false;
  }
  return SpawnOpener(folder.string());
}

}  // namespace gui
