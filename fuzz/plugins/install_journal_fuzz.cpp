// An install journal as recovery finds it in the plugins folder, possibly cut short or damaged. A journal that reads
// names one folder inside the plugins folder, and its JSON form reads back unchanged.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "plugins/host/PluginInstall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto journal = plugins::ParseInstallJournal(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!journal) return 0;
  const std::string& directory = journal->directory;
  if (directory.empty() || directory == "." || directory == ".." || directory.find('/') != std::string::npos) {
    __builtin_trap();
  }
  const std::string text = nlohmann::json{{"directory", directory}, {"sequence", journal->sequence}}.dump();
  if (plugins::ParseInstallJournal(text) != journal) __builtin_trap();
  return 0;
}
