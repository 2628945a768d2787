// The process's memory figures as /proc/self/status gives them, for the benchmarks' memory counters.
#pragma once

#include <cstring>
#include <fstream>
#include <string>

namespace model::bench {

// A "Vm...:" line of /proc/self/status in MiB; 0 when it cannot be read.
inline double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  }
  return 0.0;
}

}  // namespace model::bench
