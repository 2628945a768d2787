// The last script file the program ran, for the interface to point at its error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace application {

struct ScriptRunPresentation {
  // Grows by one per file run.
  uint64_t run_count = 0;
  std::filesystem::path path;
  std::optional<uint32_t> error_line;
  // Empty after a run without error.
  std::string error;
};

}  // namespace application
