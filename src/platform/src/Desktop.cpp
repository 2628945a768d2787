// The environment, the theme answer and the data folder of the desktop.
#include "platform/Desktop.h"

#include <cstdlib>

#include "detail/Environment.h"

namespace platform {

const char* ProcessEnvironment(const char* name) {
  return std::getenv(name);
}

// The Linux desktops agree on no theme setting to read.
std::optional<bool> ReadSystemDarkMode() {
  return std::nullopt;
}

std::optional<std::filesystem::path> LocalDataBaseFolder(const EnvironmentLookup& environment) {
  if (const auto data_home = detail::NonEmptyVariable(environment, "XDG_DATA_HOME")) {
    return std::filesystem::path(*data_home);
  }
  if (const auto home = detail::NonEmptyVariable(environment, "HOME")) {
    return std::filesystem::path(*home) / ".local" / "share";
  }
  return std::nullopt;
}

}  // namespace platform
