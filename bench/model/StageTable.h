// Prints the stages a path marked on its stage clock, one line each, after a benchmark's timed iteration.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/detail/StageClock.h"

namespace model::bench {

inline void PrintStageTable(const char* path, const detail::StageClock& clock) {
  double total = 0;
  for (const auto& [name, seconds] : clock.Stages()) total += seconds;
  std::fprintf(stderr, "stages of %s (ms):\n", path);
  for (const auto& [name, seconds] : clock.Stages()) {
    std::fprintf(stderr, "  %-22.*s %8.1f\n", static_cast<int>(name.size()), name.data(), seconds * 1e3);
  }
  std::fprintf(stderr, "  %-22s %8.1f\n", "total", total * 1e3);
}

// A "Vm...:" line of /proc/self/status in MiB; 0 when it cannot be read.
inline double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  }
  return 0.0;
}

}  // namespace model::bench
