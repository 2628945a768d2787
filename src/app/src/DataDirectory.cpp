// Choosing, creating and probing the data folder.
#include "app/DataDirectory.h"

#include <fstream>
#include <optional>
#include <system_error>

#include "app/PathText.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWriteProbeName = ".quarvel-write-test";

// The per-user base folder of the XDG base directories, or none when neither variable says where it is.
std::optional<fs::path> UserDataBase(const EnvironmentReader& environment) {
  if (auto base = environment("XDG_DATA_HOME")) return fs::path(*base);
  if (auto home = environment("HOME")) return fs::path(*home) / ".local/share";
  return std::nullopt;
}

std::expected<fs::path, std::string> ChooseDataDirectory(const fs::path& requested,
                                                         const EnvironmentReader& environment) {
  if (!requested.empty()) return requested;
  if (auto folder = environment("QUARVEL_DATA_DIR")) return fs::path(*folder);
  if (auto base = UserDataBase(environment)) return *base / "quarvel";
  return std::unexpected("could not locate the local application data folder");
}

}  // namespace

std::expected<fs::path, std::string> ResolveDataDirectory(const fs::path& requested,
                                                          const EnvironmentReader& environment) {
  auto folder = ChooseDataDirectory(requested, environment);
  if (!folder) return folder;

  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) {
    return std::unexpected("could not create the data directory " + PathToUtf8(*folder) + ": " + error.message());
  }
  // Opening a file catches a read-only medium, which the folder's permission bits do not show.
  const fs::path probe = *folder / kWriteProbeName;
  if (!std::ofstream(probe, std::ios::binary | std::ios::trunc)) {
    return std::unexpected("cannot write to the data directory " + PathToUtf8(*folder));
  }
  fs::remove(probe, error);
  return folder;
}

}  // namespace app
