// The plugins' own JSON files as found on disk: "extensions.json" and a plugin's settings file. What is read writes
// and reads back the same; a damaged file is set aside with a warning, never an abort.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/extensions/ExtensionsState.h"
#include "plugins/extensions/PluginSettings.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, removed when the process ends.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("quarvel-plugin-files-fuzz-" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

void Put(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fs::path state_path = Folder() / "extensions.json";
  Put(state_path, bytes);
  std::vector<std::string> warnings;
  const extensions::ExtensionsState state = extensions::ReadExtensionsFile(state_path, warnings);
  if (warnings.size() > 1) __builtin_trap();
  if (!extensions::WriteExtensionsFile(state_path, state)) __builtin_trap();
  if (extensions::ReadExtensionsFile(state_path, warnings) != state || warnings.size() > 1) __builtin_trap();

  const fs::path settings_path = Folder() / "settings.json";
  Put(settings_path, bytes);
  const extensions::PluginSettings settings = extensions::LoadPluginSettings(settings_path, "Fuzz", warnings);
  if (!settings.values.is_object()) __builtin_trap();
  if (extensions::SavePluginSettings(settings)) {
    if (extensions::LoadPluginSettings(settings_path, "Fuzz", warnings).values != settings.values) __builtin_trap();
  }
  return 0;
}
