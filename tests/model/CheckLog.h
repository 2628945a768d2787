// Death tests of CHECKs read standard error, while the default logger writes the failure line to standard output.
#pragma once

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <utility>

namespace model::test {

// Sends the default logger, and so every CHECK failure line, to standard error. Safe to call more than once.
inline void LogChecksToStderr() {
  constexpr const char* kName = "check-stderr";
  std::shared_ptr<spdlog::logger> logger = spdlog::get(kName);
  if (logger == nullptr) logger = spdlog::stderr_logger_st(kName);
  spdlog::set_default_logger(std::move(logger));
}

}  // namespace model::test
